// The one screen that serves every module: list, record form and record sheet. It wires the parts together;
// each part (sub-view state with its scroll memory, list view, sheet, row actions, deletion, form state,
// documents, features' extensions) lives in its own file.
import { useEffect, useMemo, useRef, useState } from "react";
import { appliquerCalculs, type DefinitionModule, type Fiche } from "../core";
import { depotDuMode, useSession } from "../depot";
import type { StructureHebergee } from "../ui/contrats";
import type { ProprietesEcranModule } from "./contrats";
import { estDispositionTelephone, useFenetre } from "../ui/disposition";
import { BarreMessage } from "../ui";
import { permissionsDuRole } from "../comptes/roles";
import { BarreOutilsDocuments, useAlignementTableau, useDocumentsModule } from "../documents";
import { FormulaireFiche } from "./FormulaireFiche";
import { DialogueCreationRapide } from "./DialogueCreationRapide";
import { DialogueNonEnregistre } from "./DialogueNonEnregistre";
import { EnteteModule } from "./EnteteModule";
import { FeuilleActionsLigne } from "./FeuilleActionsLigne";
import { VueFiche } from "./VueFiche";
import { VueListe } from "./VueListe";
import { champsMasquesDuRole, champsVisibles, cleAffichage, type Valeurs } from "./formulaire";
import { lireMemoireVue } from "./memoireVue";
import { enteteFichePour, type ContexteModule } from "./extensions";
import { useMessageModule } from "./useMessageModule";
import { useListeModule } from "./useListeModule";
import { useSelection } from "./useSelection";
import { useSousVue } from "./useSousVue";
import { useSuppression } from "./useSuppression";
import { useFormulaireModule } from "./useFormulaireModule";
import { BoutonsActionsListe, useExtensionsModule } from "./useExtensionsModule";
import "./modules.css";

export type ProprietesModule = ProprietesEcranModule<DefinitionModule, StructureHebergee>;

/** "3 éléments", with " (exemples)" when only examples show and " · Lecture seule" for a reader. */
function texteCompte(visibles: readonly Fiche[], peutEcrire: boolean): string {
  const n = visibles.length;
  return (
    `${n} ${n > 1 ? "éléments" : "élément"}` +
    (n > 0 && visibles.every((f) => f.est_exemple === true) ? " (exemples)" : "") +
    (peutEcrire ? "" : " · Lecture seule")
  );
}

export function EcranModule(props: ProprietesModule) {
  const { config, devise, structure, modeFormation } = props;
  // Who is signed in and which records this device works on come from the session; training mode reads
  // and writes this device's training records whoever the device belongs to.
  const session = useSession();
  const utilisateur = session.compte.identifiant;
  const droits = permissionsDuRole(session.compte.role);
  const depot = depotDuMode(session.depot, modeFormation);
  const collaborateur = depot.mode === "collaborateur";
  const fenetre = useFenetre();
  const telephone = estDispositionTelephone(fenetre);
  // Below 640 px the list tools sit in the "Outils" drop-down.
  const outilsReplies = fenetre.largeur < 640;

  const vues = useSousVue(config);
  const { sousVue, ficheOuverte, actionsLigne } = vues;
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  // Closes the document tools' own state (alignment mode, preview); set once those hooks exist.
  const fermerOutilsDocuments = useRef(() => {});

  const messages = useMessageModule();
  const { informer, signalerErreur } = messages;

  const liste = useListeModule({
    config,
    depot,
    signalerErreur,
    apresChargement: vues.suivreFiches,
  });
  const { fiches, references, chargement, vue, visibles, charger, rafraichir } = liste;
  const selection = useSelection();

  const suppression = useSuppression({
    config,
    depot,
    utilisateur,
    droits,
    informer,
    charger,
    apresSuppression: (ids) => {
      selection.retirer(ids);
      vues.oublier(ids);
    },
    onDonneesModifiees: props.onDonneesModifiees,
  });

  // Opening a module (or switching training mode) starts from its remembered view and a clean screen.
  useEffect(() => {
    const memoire = lireMemoireVue(config);
    liste.setVue(memoire);
    vues.reprendre(memoire);
    selection.vider();
    messages.effacer();
    suppression.annuler();
    setOutilsOuverts(false);
    fermerOutilsDocuments.current();
    formulaire.reinitialiser();
    // Only a new module or mode resets the screen; the setters above are stable.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [config, modeFormation]);

  useEffect(() => {
    void charger();
  }, [charger]);
  // Records changed from outside (a collaborator's change applied here, another window, a collaborator's
  // snapshot after a pull): the list reads them again.
  useEffect(() => depot.ecouter(() => void rafraichir()), [depot, rafraichir]);

  // A record asked for from outside the screen opens on its sheet once, after the first read.
  const ficheDemandee = useRef(props.ficheAOuvrir);
  useEffect(() => {
    if (chargement || !ficheDemandee.current) return;
    const fiche = fiches.find((f) => f.id === ficheDemandee.current);
    ficheDemandee.current = undefined;
    if (fiche) vues.montrerFiche(fiche);
    // Only the first read is waited for; showing a sheet only sets state.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chargement, fiches]);

  useEffect(() => {
    if (!chargement) vues.restaurerSiDemande();
    // The scroll memory is read only once the records are drawn.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chargement]);

  const chemin = (table: string, v: Valeurs, base?: number) =>
    depot.enregistrer({ table, valeurs: v, versionBase: base, utilisateur });

  // A role without money figures neither sees nor is asked for them (the LAN server never sends them).
  const masques = useMemo(
    () => champsMasquesDuRole(config, session.compte.role),
    [config, session.compte.role],
  );
  const formulaire = useFormulaireModule({
    config,
    modeFormation,
    droits,
    masques,
    collaborateur,
    liste,
    informer,
    chemin,
    ouvrirFormulaire: () => vues.ouvrirFormulaire(vue),
    revenirALaListe: vues.revenirALaListe,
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
  const ext = useExtensionsModule(config.id, contexte, messages.informerPour);

  fermerOutilsDocuments.current = () => {
    if (alignement.actif) alignement.basculer();
    docs.fermerApercu();
    ext.fermerPanneau();
  };

  function demanderSuppression(ids: string[], libelle: string) {
    vues.fermerActionsLigne();
    suppression.demander(ids, libelle);
  }

  function ouvrirFiche(fiche: Fiche) {
    messages.garderPour(String(fiche.id));
    vues.ouvrirFiche(fiche, vue);
  }

  const quitterSousVue = () => vues.quitter(() => quitterFormulaire(false));

  // Back inside the screen: the innermost open thing closes first.
  const retour = useRef<() => boolean>(() => false);
  retour.current = () => {
    if (dialogueNonEnregistre) return (setDialogueNonEnregistre(false), true);
    if (outilsOuverts) return (setOutilsOuverts(false), true);
    if (suppression.enCours) return (suppression.annuler(), true);
    if (creationRapide) return (setCreationRapide(null), true);
    if (docs.fermerApercu()) return true;
    if (ext.fermerPanneau()) return true;
    return vues.retour(() => quitterFormulaire(false));
  };
  const { refRetour } = props;
  useEffect(() => {
    refRetour.current = () => retour.current();
    return () => {
      refRetour.current = null;
    };
  }, [refRetour]);

  const outils = (
    <>
      <BoutonsActionsListe ext={ext} apres={() => setOutilsOuverts(false)} />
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
    </>
  );
  const titreContexte =
    sousVue === "fiche"
      ? `Fiche · ${config.objetCentral}`
      : `${idEdition === null ? "Nouveau" : "Modifier"} · ${config.objetCentral}`;

  return (
    <div ref={vues.racine} className="ecran-module" data-module={config.id}>
      <EnteteModule
        nom={config.nom}
        compte={texteCompte(visibles, droits.peutEcrire)}
        sousVue={sousVue}
        titreContexte={titreContexte}
        outils={outils}
        replies={outilsReplies}
        outilsOuverts={outilsOuverts}
        onBasculerOutils={() => setOutilsOuverts((o) => !o)}
        onQuitter={quitterSousVue}
      />

      <BarreMessage
        message={messages.message?.texte}
        type={messages.message?.type}
        onFermer={messages.effacer}
      />

      {sousVue === "liste" ? (
        <VueListe
          config={config}
          devise={devise}
          droits={droits}
          telephone={telephone}
          liste={liste}
          selection={selection}
          alignement={alignement}
          docs={docs}
          ext={ext}
          ctx={contexte}
          onNouveau={demarrerNouveau}
          onOuvrir={ouvrirFiche}
          onModifier={demarrerEdition}
          onSupprimer={demanderSuppression}
          onActionsLigne={vues.basculerActionsLigne}
        />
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
        <VueFiche
          config={config}
          fiche={ficheOuverte}
          devise={devise}
          droits={droits}
          telephone={telephone}
          docs={docs}
          ext={ext}
          ctx={contexte}
          onModifier={demarrerEdition}
          onSupprimer={(f) => demanderSuppression([f.id], `cette fiche (${config.objetCentral})`)}
        />
      ) : null}

      {actionsLigne ? (
        <FeuilleActionsLigne
          fiche={actionsLigne}
          droits={droits}
          docs={docs}
          ext={ext}
          ctx={contexte}
          onFermer={vues.fermerActionsLigne}
          onOuvrir={ouvrirFiche}
          onModifier={demarrerEdition}
          onSupprimer={(f) => demanderSuppression([f.id], cleAffichage(f))}
        />
      ) : null}

      {docs.apercu}
      {ext.panneau}
      {suppression.dialogue}

      {dialogueNonEnregistre ? (
        <DialogueNonEnregistre
          onContinuer={() => setDialogueNonEnregistre(false)}
          onAbandonner={formulaire.abandonnerFormulaire}
          onEnregistrer={() => void formulaire.enregistrer()}
        />
      ) : null}

      {creationRapide ? (
        <DialogueCreationRapide
          etat={creationRapide}
          devise={devise}
          peutEcrire={droits.peutEcrire}
          masques={champsMasquesDuRole(creationRapide.cible, session.compte.role)}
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
