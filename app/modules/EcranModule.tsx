// The one screen that serves every module: list, record form and record sheet.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { appliquerCalculs, formaterMontant, type DefinitionModule, type Fiche } from "../core";
import { creerDepotCollaborateur, depotDuMode, useDepot } from "../depot";
import type { StructureHebergee } from "../ui/contrats";
import type { ProprietesEcranModule } from "./contrats";
import { estDispositionTelephone, useFenetre } from "../ui/disposition";
import { BarreMessage, Dialogue, Icone, LimiteErreur, type TypeMessage } from "../ui";
import { permissionsDuRole } from "../comptes/roles";
import {
  ActionsDocumentsFiche,
  BarreAlignement,
  BarreOutilsDocuments,
  useAlignementTableau,
  useDocumentsModule,
} from "../documents";
import { FicheDetail } from "./FicheDetail";
import { FormulaireFiche } from "./FormulaireFiche";
import { DialogueCreationRapide } from "./DialogueCreationRapide";
import { Panneau } from "./Panneau";
import { TableModule } from "./TableModule";
import { champsMasquesDuRole, champsVisibles, cleAffichage, type Valeurs } from "./formulaire";
import { champStatut, entreeIndicateurs, TOUS, type Sens } from "./liste";
import { ecrireMemoireVue, lireMemoireVue } from "./memoireVue";
import { enteteFichePour, type ContexteModule } from "./extensions";
import { useListeModule } from "./useListeModule";
import { useSelection } from "./useSelection";
import { useFormulaireModule } from "./useFormulaireModule";
import {
  BoutonsActionsFiche,
  BoutonsActionsListe,
  SectionsFiche,
  useExtensionsModule,
} from "./useExtensionsModule";
import "./modules.css";

export type ProprietesModule = ProprietesEcranModule<DefinitionModule, StructureHebergee>;
type SousVue = "liste" | "formulaire" | "fiche";
interface Message {
  texte: string;
  type: TypeMessage;
  /** The record the message is about; it clears when another record is opened. */
  ficheId?: string;
}
interface DemandeSuppression {
  ids: string[];
  libelle: string;
}

/** The scrolling box that holds the list: the nearest scrollable ancestor, else the page. */
function defileur(el: HTMLElement | null): HTMLElement {
  for (let p = el?.parentElement; p; p = p.parentElement) {
    const oy = getComputedStyle(p).overflowY;
    if ((oy === "auto" || oy === "scroll") && p.scrollHeight > p.clientHeight) return p;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export function EcranModule(props: ProprietesModule) {
  const { config, utilisateur, role, devise, structure, modeFormation, tablesExternes, onMutationExterne } =
    props;
  const droits = permissionsDuRole(role);
  // The application hands the data access down; a screen embedded alone may be handed a collaborator's
  // tables and sender instead.
  const depotContexte = useDepot();
  const depotImpose = useMemo(
    () => (tablesExternes ? creerDepotCollaborateur(onMutationExterne, tablesExternes) : null),
    [tablesExternes, onMutationExterne],
  );
  const depot = depotDuMode(depotImpose ?? depotContexte, modeFormation);
  const collaborateur = depot.mode === "collaborateur";
  const fenetre = useFenetre();
  const telephone = estDispositionTelephone(fenetre);
  // Below 640 px the list tools sit in the "Outils" drop-down.
  const outilsReplies = fenetre.largeur < 640;

  const [sousVue, setSousVue] = useState<SousVue>("liste");
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const [actionsLigne, setActionsLigne] = useState<Fiche | null>(null);
  const [suppression, setSuppression] = useState<DemandeSuppression | null>(null);
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const racine = useRef<HTMLDivElement>(null);
  const scrollMemorise = useRef(0);
  // Set on opening a module: once its records are drawn, the list goes back where it was left.
  const aRestaurer = useRef(false);
  // Closes the document tools' own state (alignment mode, preview); set once those hooks exist.
  const fermerOutilsDocuments = useRef(() => {});

  const informer = useCallback(
    (texte: string, type: TypeMessage = "info") => setMessage({ texte, type }),
    [],
  );
  const signalerErreur = useCallback((texte: string) => informer(texte, "erreur"), [informer]);
  const informerPour = useCallback(
    (ficheId: string) =>
      (texte: string, type: TypeMessage = "info") =>
        setMessage({ texte, type, ficheId }),
    [],
  );

  const liste = useListeModule({
    config,
    depot,
    signalerErreur,
    apresChargement: (lues) => setFicheOuverte((f) => (f ? (lues.find((x) => x.id === f.id) ?? f) : f)),
  });
  const { fiches, references, chargement, vue, changerVue, visibles, charger } = liste;
  const selection = useSelection();

  // Opening a module (or switching training mode) starts from its remembered view and a clean screen.
  useEffect(() => {
    const memoire = lireMemoireVue(config);
    liste.setVue(memoire);
    scrollMemorise.current = memoire.scrollY;
    aRestaurer.current = memoire.scrollY > 0;
    setSousVue("liste");
    setFicheOuverte(null);
    selection.vider();
    setMessage(null);
    setActionsLigne(null);
    setSuppression(null);
    setOutilsOuverts(false);
    fermerOutilsDocuments.current();
    formulaire.reinitialiser();
    // Only a new module or mode resets the screen; the setters above are stable.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [config, modeFormation]);

  useEffect(() => {
    void charger();
  }, [charger]);
  // Records changed from outside (a collaborator's snapshot after a pull): the list reads them again.
  useEffect(() => depot.ecouter(() => void charger()), [depot, charger]);

  // A record asked for from outside the screen opens on its sheet once, after the first read.
  const ficheDemandee = useRef(props.ficheAOuvrir);
  useEffect(() => {
    if (chargement || !ficheDemandee.current) return;
    const fiche = fiches.find((f) => f.id === ficheDemandee.current);
    ficheDemandee.current = undefined;
    if (fiche) {
      setFicheOuverte(fiche);
      setSousVue("fiche");
    }
  }, [chargement, fiches]);

  useEffect(() => {
    if (chargement || !aRestaurer.current) return;
    aRestaurer.current = false;
    const y = scrollMemorise.current;
    requestAnimationFrame(() => defileur(racine.current).scrollTo?.(0, y));
  }, [chargement]);

  const statut = champStatut(config);

  function memoriserDefilement() {
    const y = defileur(racine.current).scrollTop;
    scrollMemorise.current = y;
    ecrireMemoireVue(config.id, { ...vue, scrollY: y });
  }

  function revenirALaListe() {
    setSousVue("liste");
    const y = scrollMemorise.current;
    requestAnimationFrame(() => defileur(racine.current).scrollTo?.(0, y));
  }

  const chemin = (table: string, v: Valeurs, base?: number) =>
    depot.enregistrer({ table, valeurs: v, versionBase: base, utilisateur });

  // A role without money figures neither sees nor is asked for them (the LAN server never sends them).
  const masques = useMemo(() => champsMasquesDuRole(config, role), [config, role]);
  const formulaire = useFormulaireModule({
    config,
    modeFormation,
    droits,
    masques,
    collaborateur,
    liste,
    informer,
    chemin,
    ouvrirFormulaire: () => {
      memoriserDefilement();
      setActionsLigne(null);
      setSousVue("formulaire");
    },
    revenirALaListe,
    onDonneesModifiees: props.onDonneesModifiees,
    formulaireOuvert: sousVue === "formulaire",
  });
  const { valeurs, erreurs, idEdition, sale, dialogueNonEnregistre, creationRapide } = formulaire;
  const { setDialogueNonEnregistre, setCreationRapide, demarrerNouveau, demarrerEdition, quitterFormulaire } =
    formulaire;

  const { onDirtyChange, onVueChange } = props;
  useEffect(() => {
    onDirtyChange(sale && sousVue === "formulaire");
  }, [sale, sousVue, onDirtyChange]);
  useEffect(() => {
    onVueChange(sousVue);
  }, [sousVue, onVueChange]);

  const alignement = useAlignementTableau(config.id);
  // One object per profile, so that an open preview does not rebuild its document on every render.
  const structureDocuments = useMemo(() => ({ ...structure, devise }), [structure, devise]);
  const docs = useDocumentsModule({
    module: config,
    structure: structureDocuments,
    peutEcrire: droits.peutEcrire,
    utilisateur,
    informer,
    // Imported records take the form's save path: training records in training mode, the main device's
    // check from a collaborator's browser.
    enregistrer: async (v) => (await chemin(config.table, v)).ok,
    // On this device a whole batch of lines is one transaction; a collaborator's lines go one by one, a
    // refused one skipped.
    enregistrerLot: collaborateur
      ? undefined
      : async (lignes) => {
          const r = await depot.enregistrerLot({ table: config.table, lignes, utilisateur });
          return r.ok ? { ok: true as const } : r;
        },
    enteteFiche: (fiche) => enteteFichePour(config.id, fiche),
    onImporte: () => {
      void charger();
      props.onDonneesModifiees();
    },
  });

  const contexte: ContexteModule = {
    config,
    utilisateur,
    droits,
    devise,
    structure: structureDocuments,
    modeFormation,
    collaborateur,
    fiches,
    visibles,
    references,
    lireTable: liste.lireTable,
    enregistrer: chemin,
    enregistrerLot: (table, lignes, journal) => depot.enregistrerLot({ table, lignes, journal, utilisateur }),
    informer,
    apresModification: async () => {
      await charger();
      props.onDonneesModifiees();
    },
  };
  const ext = useExtensionsModule(config.id, contexte, informerPour);

  fermerOutilsDocuments.current = () => {
    if (alignement.actif) alignement.basculer();
    docs.fermerApercu();
    ext.fermerPanneau();
  };
  // Deletion.
  function demanderSuppression(ids: string[], libelle: string) {
    setActionsLigne(null);
    if (!droits.peutSupprimer) {
      informer("Votre rôle ne permet pas la suppression d'enregistrements.", "erreur");
      return;
    }
    setSuppression({ ids, libelle });
  }

  async function confirmerSuppression() {
    if (!suppression) return;
    const { ids } = suppression;
    const r = await depot.supprimer(config.table, ids, utilisateur);
    if (!r.ok) {
      setSuppression(null);
      informer(r.message, "erreur");
      // A refusal from the main device may follow a change made there: show its records.
      if (collaborateur) await charger();
      return;
    }
    setSuppression(null);
    selection.retirer(ids);
    if (ficheOuverte && ids.includes(ficheOuverte.id)) {
      setFicheOuverte(null);
      revenirALaListe();
    }
    await charger();
    props.onDonneesModifiees();
    informer(`${ids.length} élément(s) supprimé(s) définitivement.`, "succes");
  }

  function ouvrirFiche(fiche: Fiche) {
    memoriserDefilement();
    setActionsLigne(null);
    setMessage((m) => (m?.ficheId === String(fiche.id) ? m : null));
    setFicheOuverte(fiche);
    setSousVue("fiche");
  }

  function quitterSousVue() {
    if (sousVue === "formulaire") quitterFormulaire(false);
    else {
      setFicheOuverte(null);
      revenirALaListe();
    }
  }

  // Back inside the screen: the innermost open thing closes first.
  const retour = useRef<() => boolean>(() => false);
  retour.current = () => {
    if (dialogueNonEnregistre) return (setDialogueNonEnregistre(false), true);
    if (outilsOuverts) return (setOutilsOuverts(false), true);
    if (suppression) return (setSuppression(null), true);
    if (creationRapide) return (setCreationRapide(null), true);
    if (docs.fermerApercu()) return true;
    if (ext.fermerPanneau()) return true;
    if (actionsLigne) return (setActionsLigne(null), true);
    if (sousVue !== "liste") return (quitterSousVue(), true);
    return false;
  };
  const { refRetour } = props;
  useEffect(() => {
    refRetour.current = () => retour.current();
    return () => {
      refRetour.current = null;
    };
  }, [refRetour]);

  const outils = (
    <BarreOutilsDocuments
      documents={docs}
      fiches={visibles}
      alignement={{
        actif: alignement.actif,
        nombre: alignement.nombre,
        basculer: () =>
          alignement.basculer(visibles[0] ? { id: visibles[0].id, cle: config.colonnes[0] } : undefined),
      }}
      onOutilUtilise={() => setOutilsOuverts(false)}
    />
  );
  const outilsExtensions = <BoutonsActionsListe ext={ext} apres={() => setOutilsOuverts(false)} />;
  const selectionVisible = visibles.filter((f) => selection.selection.has(f.id));

  const compte = visibles.length;
  const enteteCompte =
    `${compte} ${compte > 1 ? "éléments" : "élément"}` +
    (compte > 0 && visibles.every((f) => f.est_exemple === true) ? " (exemples)" : "") +
    (droits.peutEcrire ? "" : " · Lecture seule");
  const entree = entreeIndicateurs(visibles);
  const titreContexte =
    sousVue === "fiche"
      ? `Fiche · ${config.objetCentral}`
      : `${idEdition === null ? "Nouveau" : "Modifier"} · ${config.objetCentral}`;

  return (
    <div ref={racine} className="ecran-module" data-module={config.id}>
      {sousVue !== "liste" ? (
        <div className="barre-contexte-module non-imprime">
          <button type="button" className="btn btn-discret" onClick={quitterSousVue}>
            <Icone nom="chevron-gauche" /> Retour
          </button>
          <span className="barre-contexte-titre">{titreContexte}</span>
          <button type="button" className="btn btn-discret" onClick={quitterSousVue}>
            {sousVue === "formulaire" ? "Annuler" : "Fermer"}
          </button>
        </div>
      ) : null}

      <header className="entete-module">
        <div>
          <h1>{config.nom}</h1>
          <p className="muet">{enteteCompte}</p>
        </div>
        {sousVue !== "liste" ? (
          <button type="button" className="btn btn-secondaire retour-liste" onClick={quitterSousVue}>
            <Icone nom="chevron-gauche" /> Retour à la liste
          </button>
        ) : outilsReplies ? (
          <div className="outils-module outils-replies">
            <button
              type="button"
              className="btn btn-secondaire"
              aria-expanded={outilsOuverts}
              onClick={() => setOutilsOuverts((o) => !o)}
            >
              <Icone nom="parametres" /> Outils {outilsOuverts ? "▴" : "▾"}
            </button>
            {outilsOuverts ? (
              <div className="outils-menu carte">
                {outilsExtensions}
                {outils}
              </div>
            ) : null}
          </div>
        ) : (
          <div className="outils-module">
            {outilsExtensions}
            {outils}
          </div>
        )}
      </header>

      <BarreMessage message={message?.texte} type={message?.type} onFermer={() => setMessage(null)} />

      {sousVue === "liste" ? (
        <>
          <div className="grille-cartes indicateurs-module">
            {config.indicateurs.map((ind) => {
              const v = ind.formule(entree);
              return (
                <div key={ind.libelle} className="carte indicateur">
                  <span className="muet">{ind.libelle}</span>
                  <strong>
                    {ind.estMontant ? formaterMontant(v, devise) : `${v}${ind.unite ? ` ${ind.unite}` : ""}`}
                  </strong>
                </div>
              );
            })}
          </div>

          <div className="barre-liste">
            <input
              type="search"
              className="champ recherche-module"
              aria-label={`Rechercher dans ${config.nom}`}
              placeholder="Rechercher…"
              value={vue.recherche}
              onChange={(e) => changerVue({ recherche: e.target.value })}
            />
            {statut ? (
              <select
                className="champ"
                aria-label="Filtrer par statut"
                value={vue.filtreStatut}
                onChange={(e) => changerVue({ filtreStatut: e.target.value })}
              >
                <option value={TOUS}>Tous</option>
                {(statut.options ?? []).map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            ) : null}
            {droits.peutEcrire ? (
              <button
                type="button"
                className="btn btn-primaire btn-ajouter"
                aria-label={`Ajouter ${config.objetCentral}`}
                title={`Ajouter ${config.objetCentral}`}
                onClick={demarrerNouveau}
              >
                +
              </button>
            ) : null}
          </div>

          {selection.selection.size > 0 ? (
            <div className="barre-selection">
              {droits.peutSupprimer ? (
                <button
                  type="button"
                  className="btn btn-destructif"
                  onClick={() =>
                    demanderSuppression(
                      [...selection.selection],
                      `${selection.selection.size} élément(s) sélectionné(s)`,
                    )
                  }
                >
                  <Icone nom="corbeille" /> {`Supprimer (${selection.selection.size})`}
                </button>
              ) : null}
              {/* Only the selected records the list shows, in its order; none shown, nothing to export. */}
              <button
                type="button"
                className="btn btn-secondaire"
                disabled={selectionVisible.length === 0}
                onClick={() => void docs.exporterSelection(selectionVisible)}
              >
                <Icone nom="exporter" /> Exporter PDF sélection
              </button>
            </div>
          ) : null}

          {chargement ? <div className="carte">Chargement des données locales...</div> : null}

          {!chargement && visibles.length === 0 ? (
            fiches.length === 0 ? (
              <div className="carte vide-module">
                <p>{`Aucun élément enregistré dans ${config.nom}.`}</p>
                {droits.peutEcrire ? (
                  <button type="button" className="btn btn-primaire" onClick={demarrerNouveau}>
                    <Icone nom="ajouter" /> Créer le premier élément
                  </button>
                ) : null}
              </div>
            ) : (
              <div className="carte vide-module">
                <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
                <button
                  type="button"
                  className="btn btn-secondaire"
                  onClick={() => changerVue({ recherche: "", filtreStatut: TOUS })}
                >
                  Effacer les filtres
                </button>
              </div>
            )
          ) : null}

          {visibles.length > 0 && alignement.actif ? (
            <BarreAlignement alignement={alignement} module={config} fiches={visibles} />
          ) : null}

          {visibles.length > 0 ? (
            <TableModule
              alignement={alignement}
              config={config}
              visibles={visibles}
              devise={devise}
              telephone={telephone}
              selection={selection.selection}
              triColonne={vue.triColonne}
              triSens={vue.triSens}
              peutEcrire={droits.peutEcrire}
              onTrier={(cle) =>
                changerVue({
                  triColonne: cle,
                  triSens: (vue.triColonne === cle
                    ? vue.triSens === "asc"
                      ? "desc"
                      : "asc"
                    : "asc") as Sens,
                })
              }
              onBasculerSelection={selection.basculer}
              onToutSelectionner={() => selection.toutSelectionner(visibles)}
              actionsEnPlus={ext.actionsLigne.length + ext.documentsFiche.length > 0}
              actionsVisibles={(f) => (
                <BoutonsActionsFiche
                  ext={ext}
                  actions={ext.actionsLigne.filter((a) => a.surLaLigne)}
                  fiche={f}
                  ctx={contexte}
                />
              )}
              onOuvrir={ouvrirFiche}
              onModifier={demarrerEdition}
              onActionsLigne={(f) => setActionsLigne((a) => (a?.id === f.id ? null : f))}
            />
          ) : null}
        </>
      ) : null}

      {sousVue === "formulaire" ? (
        <FormulaireFiche
          config={config}
          valeurs={appliquerCalculs(config, valeurs)}
          champs={champsVisibles(config, appliquerCalculs(config, valeurs), masques)}
          erreurs={erreurs}
          edition={idEdition !== null}
          modeFormation={modeFormation}
          peutEcrire={droits.peutEcrire}
          devise={devise}
          references={references}
          onChange={(cle, v) => formulaire.modifierValeur(cle, v)}
          onSoumettre={() => void formulaire.enregistrer()}
          onAnnuler={() => quitterFormulaire(false)}
          onEntrainer={collaborateur ? undefined : () => props.onEntrainerFormulaire(config.id)}
          onCreationRapide={formulaire.ouvrirCreationRapide}
        />
      ) : null}

      {sousVue === "fiche" && ficheOuverte ? (
        <LimiteErreur module={config.nom} fiche={String(ficheOuverte.id)} cle={String(ficheOuverte.id)}>
          <FicheDetail
            config={config}
            fiche={ficheOuverte}
            devise={devise}
            peutEcrire={droits.peutEcrire}
            peutSupprimer={droits.peutSupprimer}
            onSupprimer={() => demanderSuppression([ficheOuverte.id], `cette fiche (${config.objetCentral})`)}
            onModifier={() => demarrerEdition(ficheOuverte)}
            actionsEnPlus={
              <BoutonsActionsFiche ext={ext} actions={ext.actionsFiche} fiche={ficheOuverte} ctx={contexte} />
            }
            actionsDocuments={
              <>
                <ActionsDocumentsFiche documents={docs} fiche={ficheOuverte} telephone={telephone} />
                <BoutonsActionsFiche
                  ext={ext}
                  actions={ext.documentsFiche}
                  fiche={ficheOuverte}
                  ctx={contexte}
                />
              </>
            }
            sections={<SectionsFiche ext={ext} fiche={ficheOuverte} ctx={contexte} />}
          />
        </LimiteErreur>
      ) : null}

      {actionsLigne ? (
        <Panneau
          nom={`Actions — ${cleAffichage(actionsLigne)}`}
          onFermer={() => setActionsLigne(null)}
          className="feuille-actions"
        >
          <div className="feuille-actions-barre">
            <button type="button" className="btn btn-discret" onClick={() => setActionsLigne(null)}>
              <Icone nom="chevron-gauche" /> Retour
            </button>
            <strong>{cleAffichage(actionsLigne)}</strong>
            <button type="button" className="btn btn-discret" onClick={() => setActionsLigne(null)}>
              Fermer
            </button>
          </div>
          <button type="button" className="btn btn-secondaire" onClick={() => ouvrirFiche(actionsLigne)}>
            <Icone nom="apercu" /> Ouvrir la fiche détaillée
          </button>
          {droits.peutEcrire ? (
            <button
              type="button"
              className="btn btn-secondaire"
              onClick={() => demarrerEdition(actionsLigne)}
            >
              <Icone nom="crayon" /> Modifier l&apos;enregistrement
            </button>
          ) : null}
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() => {
              setActionsLigne(null);
              docs.ouvrirApercuFiche(actionsLigne);
            }}
          >
            <Icone nom="exporter" /> Consulter / PDF A4 interne
          </button>
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() => {
              setActionsLigne(null);
              void docs.imprimerFiche(actionsLigne);
            }}
          >
            <Icone nom="imprimer" /> Imprimer A4
          </button>
          <BoutonsActionsFiche
            ext={ext}
            actions={[...ext.actionsLigne, ...ext.documentsFiche]}
            fiche={actionsLigne}
            ctx={contexte}
            avant={() => setActionsLigne(null)}
          />
          {droits.peutSupprimer ? (
            <button
              type="button"
              className="btn btn-destructif"
              onClick={() => demanderSuppression([actionsLigne.id], cleAffichage(actionsLigne))}
            >
              <Icone nom="corbeille" /> Supprimer
            </button>
          ) : null}
        </Panneau>
      ) : null}

      {docs.apercu}
      {ext.panneau}

      {suppression ? (
        <Dialogue
          titre="Confirmer la suppression"
          onFermer={() => setSuppression(null)}
          actions={
            <>
              <button type="button" className="btn btn-secondaire" onClick={() => setSuppression(null)}>
                Annuler
              </button>
              <button
                type="button"
                className="btn btn-destructif"
                onClick={() => void confirmerSuppression()}
              >
                <Icone nom="corbeille" /> Confirmer la suppression
              </button>
            </>
          }
        >
          <p>
            Voulez-vous supprimer définitivement <strong>{suppression.libelle}</strong> ? Cette opération est
            enregistrée dans le journal d&apos;audit SHA-256.
          </p>
        </Dialogue>
      ) : null}

      {dialogueNonEnregistre ? (
        <Dialogue
          titre="Modifications non enregistrées"
          onFermer={() => setDialogueNonEnregistre(false)}
          actions={
            <>
              <button
                type="button"
                className="btn btn-secondaire"
                onClick={() => setDialogueNonEnregistre(false)}
              >
                Continuer la saisie
              </button>
              <button type="button" className="btn btn-destructif" onClick={formulaire.abandonnerFormulaire}>
                Abandonner
              </button>
              <button
                type="button"
                className="btn btn-primaire"
                onClick={() => void formulaire.enregistrer()}
              >
                Enregistrer
              </button>
            </>
          }
        >
          <p>
            Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou
            abandonner vos modifications ?
          </p>
        </Dialogue>
      ) : null}

      {creationRapide ? (
        <DialogueCreationRapide
          etat={creationRapide}
          devise={devise}
          peutEcrire={droits.peutEcrire}
          masques={champsMasquesDuRole(creationRapide.cible, role)}
          onChange={setCreationRapide}
          onFermer={() => setCreationRapide(null)}
          enregistrer={(cible, v) => chemin(cible.table, v)}
          existantes={references[creationRapide.cible.table]}
          onCree={(fiche, msg, cible) => void formulaire.creerEtSelectionner(fiche, msg, cible)}
        />
      ) : null}
    </div>
  );
}
