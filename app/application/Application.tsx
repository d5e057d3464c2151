// Top-level screen: start-up, then the wizard, the PIN screen or the working frame, in that precedence.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { catalogue, genererExemples, moduleParId } from "../core";
import {
  AssistantPremierDemarrage,
  EcranPin,
  etatDemarrage,
  RAISON_COMPTE_DISPARU,
  RAISON_MANUELLE,
  useVerrouSession,
} from "../protection";
import { STRUCTURE_DEFAUT, type Structure } from "../core";
import { compteApresRechargement, type Compte } from "../comptes/compte";
import { permissionsDuRole } from "../comptes/roles";
import {
  apiWifi,
  BanniereWifi,
  clientCollaborateur,
  comptagesDesTables,
  compteDepuisVuePublique,
  detecterCollaborateur,
  EcranConnexionEquipe,
  useCollaborateur,
  usePartageWifi,
  type Detection,
} from "../team";
import { appliquerPreferencesAffichage, lirePreferencesAffichage } from "../ui/affichage";
import { Cadre } from "./Cadre";
import { lireConflits, viderConflits } from "../depot/conflits";
import { creerDepotCollaborateur, depotProprietaire, FournisseurSession, type Session } from "../depot";
import { EVENEMENT_RETOUR_CALENDRIER, type SousVueModule } from "../ui/contrats";
import { CARTE_ECRANS, ECRANS_DISPONIBLES, entreeEcran } from "./ecrans";
import { estDispositionTelephone, useFenetre, useMarqueClavier } from "../ui/disposition";
import {
  chargerComptes,
  chargerStructure,
  lectureTableauDeBordConnue,
  lireTableauDeBord,
  type Comptages,
  type LectureTableauDeBord,
  type TablesModules,
} from "../depot/donnees";
import { EnTeteNu } from "./EnTeteNu";
import { ModaleConflitsSync } from "./ModaleConflitsSync";
import { BarreMessage, LimiteErreur } from "../ui";
import { TEXTE_CHARGEMENT } from "../ui/marque";
import {
  basculerMenuPlus,
  basculerTiroir,
  continuerSaisie,
  decisionRetour,
  etatInitial,
  fermerMenus,
  naviguer,
  quitterSansEnregistrer,
  type Demande,
  type EtatNavigation,
} from "./navigation";
import { appliquerTheme, lireTheme, type Theme } from "../ui/theme";
import "./cadre.css";

function defilerEnHaut() {
  try {
    window.scrollTo(0, 0);
  } catch {
    // Not every environment scrolls.
  }
}

export function Application() {
  const [pret, setPret] = useState(false);
  const [erreurDemarrage, setErreurDemarrage] = useState("");
  const [modeCollaborateur, setModeCollaborateur] = useState(false);
  const [detection, setDetection] = useState<Detection | null>(null);
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [compteLocal, setCompte] = useState<Compte | null>(null);
  const collab = useCollaborateur(modeCollaborateur);
  // In a collaborator's browser the account, the profile and the records come from the main device.
  const compteWifi = useMemo(() => compteDepuisVuePublique(collab.etat.compte), [collab.etat.compte]);
  const compte = modeCollaborateur ? compteWifi : compteLocal;
  const [verrouille, setVerrouille] = useState(false);
  const [raison, setRaison] = useState("");
  const [structureLocale, setStructure] = useState<Structure>(() => ({ ...STRUCTURE_DEFAUT, niveaux: [] }));
  const structure = modeCollaborateur ? collab.etat.structure : structureLocale;
  const [comptagesLocaux, setComptages] = useState<Comptages>({});
  // The records the dashboard's counts came from, handed to its sections so that the screen reads the
  // stores once: null while a read is under way (the sections wait for it), undefined when it failed (they
  // read for themselves).
  const [tablesLocales, setTablesLocales] = useState<TablesModules | null | undefined>(null);
  const tablesWifi = collab.etat.tables;
  const comptagesWifi = useMemo(() => comptagesDesTables(tablesWifi), [tablesWifi]);
  // What the screens read instead of the local store in a collaborator's browser.
  const tablesExternes = useMemo(
    () => (modeCollaborateur ? (tablesWifi ?? {}) : undefined),
    [modeCollaborateur, tablesWifi],
  );
  // The screens read and write through one data access: the owner's store, or the main device's snapshot
  // with its queue. A new snapshot is in place before any screen's first read of the same update.
  const depotCollaborateur = useMemo(() => creerDepotCollaborateur(collab.client.muter), [collab.client]);
  useLayoutEffect(() => depotCollaborateur.publier(tablesWifi), [depotCollaborateur, tablesWifi]);
  const depot = modeCollaborateur ? depotCollaborateur : depotProprietaire;
  const comptages = modeCollaborateur ? comptagesWifi : comptagesLocaux;
  const enLigne = collab.etat.enLigne;
  // What every screen reads instead of being handed account, role and collaborator flags.
  const session = useMemo<Session | null>(
    () => (compte ? { compte, depot, enLigne, tables: tablesExternes } : null),
    [compte, depot, enLigne, tablesExternes],
  );
  const [theme, setTheme] = useState<Theme>(() => lireTheme(null));
  const [nav, setNav] = useState<EtatNavigation>(() => etatInitial(catalogue[0].id));
  const [modeFormation, setModeFormation] = useState(false);
  const [barreLateraleRepliee, setBarreLateraleRepliee] = useState(false);
  // A record that a dashboard list asked to open; the module screen opens it once on arrival.
  const [ficheDemandee, setFicheDemandee] = useState<string | undefined>(undefined);
  const refRetour = useRef<(() => boolean) | null>(null);
  const modeCollaborateurRef = useRef(false);
  const fenetre = useFenetre();
  const telephone = estDispositionTelephone(fenetre);
  const idCompte = compte?.id ?? null;
  useMarqueClavier();

  // Only the latest read is shown: an earlier one that answers later would bring older records back.
  const derniereLecture = useRef(0);
  const appliquerLecture = useCallback((numero: number, lecture: LectureTableauDeBord | null) => {
    if (numero !== derniereLecture.current) return;
    setTablesLocales(lecture?.tables);
    if (lecture) setComptages(lecture.comptages);
  }, []);
  const recompter = useCallback(async () => {
    // A collaborator's counts follow the tables in memory by themselves.
    if (modeCollaborateurRef.current) return;
    const numero = ++derniereLecture.current;
    // Nothing written since the last read: it is drawn at once, without waiting state.
    const connue = lectureTableauDeBordConnue();
    if (connue) return appliquerLecture(numero, connue);
    setTablesLocales(null);
    // Counts stay as they were on a failure; the next change recounts.
    appliquerLecture(numero, await lireTableauDeBord().catch(() => null));
  }, [appliquerLecture]);
  // Only the dashboard shows the counts: a change made elsewhere is counted when it is next shown,
  // in the read that screen makes anyway, rather than by a read of every store after each save.
  const ecranCourant = useRef(nav.ecran);
  useEffect(() => {
    ecranCourant.current = nav.ecran;
  });
  const recompterSiAffiche = useCallback(async () => {
    if (ecranCourant.current === "accueil") await recompter();
  }, [recompter]);

  // The accounts may be read again under the signed-in one (a restore replaces them all).
  const compteLocalRef = useRef(compteLocal);
  compteLocalRef.current = compteLocal;
  const rechargerComptes = useCallback(async () => {
    try {
      const tous = await chargerComptes();
      setComptes(tous);
      const courant = compteLocalRef.current;
      const suivant = compteApresRechargement(courant, tous);
      if (suivant === courant) return;
      setCompte(suivant);
      if (!suivant) setRaison(RAISON_COMPTE_DISPARU);
    } catch {
      // The list stays as it was; the next opening reads it again.
    }
  }, []);

  // Local-network sharing lives as long as the page, on the main device only.
  const partage = usePartageWifi({
    actif: pret && !modeCollaborateur && !erreurDemarrage,
    structure,
    onComptesModifies: rechargerComptes,
    onDonneesModifiees: recompterSiAffiche,
  });
  const echangerWifi = partage.echanger;

  // Start-up, once.
  useEffect(() => {
    let annule = false;
    void (async () => {
      try {
        const d = await detecterCollaborateur();
        if (d.collaborateur) {
          modeCollaborateurRef.current = true;
          setDetection(d);
          setModeCollaborateur(true);
          await clientCollaborateur().reprendre();
          return;
        }
        // Independent reads: started together so the dashboard waits for the slowest only.
        const numero = ++derniereLecture.current;
        const [tous, profil, lecture] = await Promise.all([
          chargerComptes(),
          chargerStructure(),
          lireTableauDeBord().catch(() => null),
        ]);
        if (annule) return;
        setComptes(tous);
        setStructure(profil);
        appliquerLecture(numero, lecture);
        if (tous.length > 0) {
          const depart = etatDemarrage(tous);
          if (depart.etat === "connecte") setCompte(depart.compte);
          else if (depart.etat === "verrouille") {
            setCompte(depart.compte);
            setVerrouille(true);
            setRaison(depart.raison);
          }
        }
      } catch (e) {
        // Without the local database nothing can be shown safely, least of all the first-run wizard.
        // The core's errors are already French sentences.
        if (!annule)
          setErreurDemarrage(
            e instanceof Error && e.message ? e.message : `Démarrage impossible : ${String(e)}`,
          );
      } finally {
        if (!annule) setPret(true);
      }
    })();
    return () => {
      annule = true;
    };
  }, [appliquerLecture]);

  // The signed-in account's theme is read before anything is stored under its key.
  useEffect(() => {
    const t = lireTheme(idCompte);
    setTheme(t);
    appliquerTheme(t, idCompte);
  }, [idCompte]);

  // Display preferences follow the layout and the account.
  useEffect(() => {
    appliquerPreferencesAffichage(lirePreferencesAffichage(telephone, idCompte), telephone, idCompte);
  }, [telephone, idCompte]);

  const actif = pret && !modeCollaborateur && compteLocal !== null && !verrouille;
  const verrouiller = useVerrouSession(actif, (r) => {
    setVerrouille(true);
    // The PIN screen checks against the stored accounts: a PIN changed in the settings counts at once.
    void chargerComptes()
      .then(setComptes)
      .catch(() => {});
    setRaison(r);
    setNav((e) => fermerMenus(e));
  });

  const droits = { permissions: permissionsDuRole(compte?.role), modeCollaborateur, role: compte?.role };

  // Choosing the module already open shows its list: the screen starts again, as its sub-view is its own.
  const [rechoixModule, setRechoixModule] = useState(0);
  const rechoisit = (d: Demande | null) =>
    d?.type === "module" && nav.ecran === "module" && d.moduleId === nav.moduleId;

  function aller(demande: Demande, ficheAOuvrir?: string) {
    if (demande.type === "ecran" && !ECRANS_DISPONIBLES.has(demande.ecran)) return;
    setFicheDemandee(ficheAOuvrir);
    const suivant = naviguer(nav, demande, droits);
    if (suivant === nav) return;
    setNav(suivant);
    if (suivant.enAttente) return;
    // The module's records are asked for now, while its screen is being drawn: the list waits for this
    // read rather than starting its own once mounted.
    if (demande.type === "module") void depot.lire(moduleParId(demande.moduleId).table).catch(() => {});
    if (rechoisit(demande)) setRechoixModule((n) => n + 1);
    defilerEnHaut();
    if (suivant.ecran === "accueil") void recompter();
  }

  const ouvrirModule = (moduleId: string) => aller({ type: "module", moduleId });

  function retour() {
    const decision = decisionRetour(nav, {
      calendrierOuvert: document.body.dataset.calendrierOuvert === "1",
      retourInterne: refRetour.current,
      conflitsEnAttente: lireConflits().length > 0,
    });
    if (decision.type === "calendrier") window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
    if (decision.type === "conflits") viderConflits();
    if (decision.type !== "etat") return;
    const suivant = decision.etat;
    setNav(suivant);
    setFicheDemandee(undefined);
    if (suivant.ecran !== nav.ecran || suivant.moduleId !== nav.moduleId) {
      defilerEnHaut();
      if (suivant.ecran === "accueil") void recompter();
    }
  }

  // The device's or browser's Back button runs the same steps: a history entry is kept in reserve and
  // put back each time it is used, so Back never leaves the application.
  const cadreVisible = actif || (pret && collab.connecte);
  const retourCourant = useRef(retour);
  useEffect(() => {
    retourCourant.current = retour;
  });
  useEffect(() => {
    if (!cadreVisible) return;
    history.pushState({ vantroRetour: true }, "");
    const surPop = () => {
      retourCourant.current();
      history.pushState({ vantroRetour: true }, "");
    };
    window.addEventListener("popstate", surPop);
    return () => window.removeEventListener("popstate", surPop);
  }, [cadreVisible]);

  function entrer(c: Compte) {
    setCompte(c);
    setVerrouille(false);
    setRaison("");
    // The back stack, the current module and training mode survive a lock.
    setNav((e) => ({
      ...fermerMenus(e),
      ecran: "accueil",
      sousVue: "liste",
      formulaireSale: false,
      enAttente: null,
    }));
    void recompter();
  }

  /** The first-run wizard restored a backup: its accounts lead to the PIN screen, else the wizard stays. */
  async function apresRestauration() {
    const [tous, profil] = await Promise.all([chargerComptes(), chargerStructure()]);
    setStructure(profil);
    setComptes(tous);
    setCompte(null);
    void recompter();
  }

  async function apresAssistant(c: Compte) {
    setComptes([c]);
    setStructure(await chargerStructure());
    entrer(c);
  }

  // Stable callbacks: the module screen reports through effects that depend on them.
  const surDirty = useCallback(
    (sale: boolean) => setNav((e) => (e.formulaireSale === sale ? e : { ...e, formulaireSale: sale })),
    [],
  );
  const surVue = useCallback(
    (vue: SousVueModule) => setNav((e) => (e.sousVue === vue ? e : { ...e, sousVue: vue })),
    [],
  );
  // Data changed: recount, and while sharing runs, exchange with the server at once.
  const surDonnees = useCallback(() => {
    void recompterSiAffiche();
    void echangerWifi();
  }, [recompterSiAffiche, echangerWifi]);
  const surEntrainer = useCallback((moduleId: string) => {
    setNav((e) => ({ ...e, moduleId }));
    setModeFormation(true);
  }, []);

  async function chargerExemples() {
    if (!compte) return;
    await genererExemples(compte.identifiant);
    await recompter();
  }

  if (!pret) return <p className="chargement">{TEXTE_CHARGEMENT}</p>;

  if (erreurDemarrage) {
    return (
      <>
        <EnTeteNu largeur={fenetre.largeur} telephone={telephone} />
        <div className="zone-principale">
          <BarreMessage type="erreur" message={erreurDemarrage} />
        </div>
      </>
    );
  }

  if (!modeCollaborateur && comptes.length === 0) {
    return (
      <>
        <EnTeteNu largeur={fenetre.largeur} telephone={telephone} />
        <AssistantPremierDemarrage
          onTermine={(c) => void apresAssistant(c)}
          onRestaure={() => void apresRestauration()}
        />
      </>
    );
  }

  if (!modeCollaborateur && (verrouille || !compte)) {
    return (
      <>
        <EnTeteNu largeur={fenetre.largeur} telephone={telephone} />
        <EcranPin comptes={comptes} raison={raison} onDeverrouille={entrer} />
      </>
    );
  }

  if (modeCollaborateur && !compte) {
    return (
      <>
        <EnTeteNu largeur={fenetre.largeur} telephone={telephone} />
        <EcranConnexionEquipe
          api={apiWifi()}
          invite={detection?.invite ?? ""}
          structureNom={detection?.info?.structure_nom ?? ""}
          message={collab.etat.message}
          onConnecte={(r, cleFile) => {
            setNav((e) => ({ ...fermerMenus(e), ecran: "accueil", sousVue: "liste", pile: [] }));
            void collab.client.connecte(r, cleFile);
          }}
        />
      </>
    );
  }

  if (!compte) return <EnTeteNu largeur={fenetre.largeur} telephone={telephone} />;

  const ecran = entreeEcran(nav.ecran).rendu({
    compte,
    comptes,
    structure,
    comptages,
    modeFormation,
    largeur: fenetre.largeur,
    moduleId: nav.moduleId,
    cleModule: `${nav.moduleId}-${rechoixModule}`,
    ficheDemandee,
    tablesLues: modeCollaborateur ? undefined : tablesLocales,
    partage,
    refRetour,
    aller,
    ouvrirModule,
    entrainerSurModule: (id) => {
      setModeFormation(true);
      aller({ type: "module", moduleId: id });
    },
    onEntrainerFormulaire: surEntrainer,
    onChargerExemples: chargerExemples,
    onStructureModifiee: setStructure,
    onDonneesModifiees: surDonnees,
    onDirtyChange: surDirty,
    onVueChange: surVue,
    onRechargerComptes: rechargerComptes,
  });

  return (
    <FournisseurSession value={session}>
      <Cadre
        compte={compte}
        modules={catalogue}
        nav={nav}
        ecransDisponibles={ECRANS_DISPONIBLES}
        modeCollaborateur={modeCollaborateur}
        modeFormation={modeFormation}
        theme={theme}
        largeur={fenetre.largeur}
        telephone={telephone}
        barreLateraleRepliee={barreLateraleRepliee}
        onNaviguer={aller}
        onRetour={retour}
        onBasculerTiroir={() => setNav(basculerTiroir(nav))}
        onBasculerMenuPlus={() => setNav(basculerMenuPlus(nav))}
        onFermerMenus={() => setNav(fermerMenus(nav))}
        onBasculerBarreLaterale={() => setBarreLateraleRepliee((v) => !v)}
        onBasculerTheme={() => {
          const t: Theme = theme === "clair" ? "sombre" : "clair";
          setTheme(t);
          appliquerTheme(t, idCompte);
          setNav(fermerMenus(nav));
        }}
        onVerrouiller={() =>
          modeCollaborateur ? void collab.client.deconnecter() : verrouiller(RAISON_MANUELLE)
        }
        banniere={
          modeCollaborateur ? (
            <BanniereWifi
              enLigne={collab.etat.enLigne}
              nomComplet={compte.nom_complet}
              role={compte.role}
              enAttente={collab.etat.enAttente}
              nonScelles={collab.etat.nonScelles}
              onSynchroniser={() => void collab.client.synchroniser()}
              onDeconnecter={() => void collab.client.deconnecter()}
            />
          ) : null
        }
        onQuitterFormation={() => setModeFormation(false)}
        onContinuerSaisie={() => setNav(continuerSaisie(nav))}
        onQuitterSansEnregistrer={() => {
          if (rechoisit(nav.enAttente)) setRechoixModule((n) => n + 1);
          const suivant = quitterSansEnregistrer(nav);
          setNav(suivant);
          defilerEnHaut();
          if (suivant.ecran === "accueil") void recompter();
        }}
      >
        {/* Keyed by screen: the last resolution's message does not follow the user to other screens. */}
        <ModaleConflitsSync
          key={nav.ecran}
          utilisateur={compte.identifiant}
          onDonneesModifiees={surDonnees}
          devise={structure.devise}
        />
        <LimiteErreur
          module={
            nav.ecran === "module" ? moduleParId(nav.moduleId).nom : CARTE_ECRANS[nav.ecran].titreDefaut
          }
          cle={`${nav.ecran}|${nav.moduleId}`}
        >
          {ecran}
        </LimiteErreur>
      </Cadre>
    </FournisseurSession>
  );
}
