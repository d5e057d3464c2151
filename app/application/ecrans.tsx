// The one registry of screens: its key, the title and bars of the screen map, its menu entries, who may
// open it and how it is drawn. The three menus of the frame, the routes and the screen map all read it,
// so a new screen is one entry here and its own feature folder.
import type { ReactNode } from "react";
import { TableauDeBord } from "../accueil";
import { EcranRentabilite } from "../cockpit";
import { peutVoirRentabilite, type Compte, type Permissions } from "../comptes";
import { catalogue, moduleParId, type Structure } from "../core";
import type { Comptages } from "../depot/donnees";
import type { TablesLues } from "../accueil";
import { EcranModule } from "../modules";
import { EcranParametres } from "../parametres";
import { EcranJournal } from "../protection";
import { EcranEquipe, type PartageWifi } from "../team";
import { EcranAide, EcranAPropos, EcranFormation } from "../training";
import type { RefRetour, SousVueModule } from "../ui/contrats";
import { racine, secondaire, type EntreeCarteEcran } from "./carteEcrans";
import { SECTIONS_TABLEAU_DE_BORD } from "./fonctionnalites";

/** Screen keys: one per registry entry. */
export type CleEcran =
  | "accueil"
  | "module"
  | "parametres"
  | "equipe"
  | "journal"
  | "formation"
  | "aide"
  | "apropos"
  | "rentabilite";

/** A request to go somewhere: a module, a screen, or Back. */
export type Demande =
  | { type: "module"; moduleId: string }
  | { type: "ecran"; ecran: CleEcran; reinitialiser?: boolean }
  /** Back, held while a screen has unsaved input. */
  | { type: "retour" };

/** What the registry's permission checks read. */
export interface Droits {
  permissions: Permissions;
  modeCollaborateur: boolean;
  /** The account's role, for screens that follow the role rather than one permission. */
  role?: unknown;
}

/**
 * What the application gives every screen it draws. Who is signed in and which records the device works on
 * also reach every screen through the session (app/depot).
 */
export interface ContexteEcran {
  compte: Compte;
  comptes: Compte[];
  structure: Structure;
  comptages: Comptages;
  modeFormation: boolean;
  largeur: number;
  /** The module screen's current module, and a key that changes when the open module is chosen again. */
  moduleId: string;
  cleModule: string;
  /** A record that a dashboard list asked to open on its sheet. */
  ficheDemandee?: string;
  /** This device's module records as the dashboard read them with its counts (see the dashboard's sections). */
  tablesLues?: TablesLues;
  partage: PartageWifi;
  refRetour: RefRetour;
  aller: (demande: Demande, ficheAOuvrir?: string) => void;
  ouvrirModule: (moduleId: string) => void;
  /** Training mode on, then the module (the training screen's "S'entraîner"). */
  entrainerSurModule: (moduleId: string) => void;
  onEntrainerFormulaire: (moduleId: string) => void;
  onChargerExemples: () => Promise<void>;
  onStructureModifiee: (structure: Structure) => void;
  onDonneesModifiees: () => void;
  onDirtyChange: (sale: boolean) => void;
  onVueChange: (vue: SousVueModule) => void;
  onRechargerComptes: () => void | Promise<void>;
}

/** One entry of a menu: its label, and its icon when it differs from the screen's. */
export type EntreeMenuEcran = string | { libelle: string; icone: string };

export interface EntreeRegistre {
  cle: CleEcran;
  /** Icon of its menu entries. */
  icone?: string;
  /**
   * Where the menus place the screen: "racine" heads them, "metier" follows the modules, "outils" sits
   * under "Administration & Outils". The module screen has no entry of its own: the modules do.
   */
  groupe?: "racine" | "metier" | "outils";
  /** Label in the modules drawer, the sidebar and the "Plus" menu; no label, no entry in that menu. */
  menus: { tiroir?: EntreeMenuEcran; laterale?: EntreeMenuEcran; plus?: EntreeMenuEcran };
  /** Going there from a menu empties the back stack. */
  reinitialiser?: boolean;
  /** Who may open it; a refused screen has no menu entries and a request for it is ignored. */
  autorise?: (droits: Droits) => boolean;
  carte: EntreeCarteEcran<CleEcran>;
  rendu: (c: ContexteEcran) => ReactNode;
}

const surAppareilMaitre = (droits: Droits) => !droits.modeCollaborateur;

/** In menu order. */
export const REGISTRE_ECRANS: readonly EntreeRegistre[] = [
  {
    cle: "accueil",
    icone: "tableau-bord",
    groupe: "racine",
    menus: {
      tiroir: "Tableau de bord",
      laterale: { libelle: "Accueil", icone: "accueil" },
      plus: "Tableau de bord",
    },
    reinitialiser: true,
    carte: racine(),
    rendu: (c) => (
      <TableauDeBord
        structure={c.structure}
        modules={catalogue}
        comptages={c.comptages}
        modeFormation={c.modeFormation}
        largeur={c.largeur}
        onOuvrirModule={c.ouvrirModule}
        onChargerExemples={c.onChargerExemples}
        onOuvrirAide={() => c.aller({ type: "ecran", ecran: "aide" })}
        sections={SECTIONS_TABLEAU_DE_BORD}
        onOuvrirFiche={(moduleId, id) => c.aller({ type: "module", moduleId }, id)}
        tablesLues={c.tablesLues}
      />
    ),
  },
  {
    cle: "module",
    menus: {},
    carte: {
      ecran: "module",
      titreDefaut: "Module métier",
      role: "module_principal",
      estSecondaire: false,
      pointsEntree: ["barre_inferieure", "menu_modules", "menu_plus", "accueil"],
      destinationsSortie: ["formulaire", "fiche", "apercu_pdf", "accueil", "precedent"],
      barresRequises: ["superieure", "inferieure"],
      afficherBarreContextuelle: false,
      afficherBarreInferieure: true,
      afficherBoutonAccueil: true,
      protectionSaisie: true,
      comportementRetour:
        "Dépile l'historique réel ou ferme la sous-vue (formulaire/fiche/PDF) avec conservation du contexte",
      comportementFermer: "Ferme la sous-vue active sans perte silencieuse",
    },
    rendu: (c) => (
      <EcranModule
        key={c.cleModule}
        config={moduleParId(c.moduleId)}
        devise={c.structure.devise}
        structure={c.structure}
        modeFormation={c.modeFormation}
        onDonneesModifiees={c.onDonneesModifiees}
        onDirtyChange={c.onDirtyChange}
        onVueChange={c.onVueChange}
        onEntrainerFormulaire={c.onEntrainerFormulaire}
        refRetour={c.refRetour}
        ficheAOuvrir={c.ficheDemandee}
      />
    ),
  },
  {
    // The net return report sits with the modules whose records it reads.
    cle: "rentabilite",
    icone: "rentabilite",
    groupe: "metier",
    menus: { tiroir: "Rentabilité par bien", laterale: "Rentabilité par bien", plus: "Rentabilité par bien" },
    autorise: (droits) => peutVoirRentabilite(droits.role),
    carte: secondaire("rentabilite", "Rentabilité par bien", ["barre_laterale", "menu_modules", "menu_plus"]),
    rendu: (c) => (
      <EcranRentabilite structure={c.structure} largeur={c.largeur} onOuvrirModule={c.ouvrirModule} />
    ),
  },
  {
    cle: "parametres",
    icone: "parametres",
    groupe: "outils",
    menus: { tiroir: "Paramètres", plus: "Paramètres" },
    autorise: (droits) => droits.permissions.peutGererParametres && surAppareilMaitre(droits),
    carte: secondaire(
      "parametres",
      "Paramètres",
      ["menu_modules", "menu_plus", "barre_superieure"],
      undefined,
      "Dépile l'historique réel sans perte de contexte",
    ),
    rendu: (c) => (
      <EcranParametres
        structure={c.structure}
        onStructureModifiee={c.onStructureModifiee}
        onDonneesModifiees={c.onDonneesModifiees}
        onComptesRestaures={c.onRechargerComptes}
        onDirtyChange={c.onDirtyChange}
        refRetour={c.refRetour}
      />
    ),
  },
  {
    cle: "equipe",
    icone: "equipe",
    groupe: "outils",
    menus: { tiroir: "Équipe & Wi-Fi", laterale: "Équipe", plus: "Équipe & Wi-Fi" },
    autorise: (droits) => droits.permissions.peutGererEquipe && surAppareilMaitre(droits),
    carte: secondaire("equipe", "Équipe & Wi-Fi local", ["menu_modules", "menu_plus"]),
    rendu: (c) => (
      <EcranEquipe
        structure={c.structure}
        comptes={c.comptes}
        partage={c.partage}
        onRechargerComptes={c.onRechargerComptes}
        onDonneesModifiees={c.onDonneesModifiees}
        onStructureModifiee={c.onStructureModifiee}
      />
    ),
  },
  {
    cle: "journal",
    icone: "journal",
    groupe: "outils",
    menus: { tiroir: "Journal SHA-256", laterale: "Audit", plus: "Audit SHA-256" },
    autorise: (droits) => droits.permissions.peutVoirAudit && surAppareilMaitre(droits),
    carte: secondaire("journal", "Journal d'audit SHA-256", ["menu_modules", "menu_plus"]),
    rendu: (c) => <EcranJournal devise={c.structure.devise} />,
  },
  {
    cle: "formation",
    icone: "formation",
    groupe: "outils",
    menus: { tiroir: "Formation", laterale: "Formation", plus: "Formation" },
    autorise: surAppareilMaitre,
    carte: secondaire(
      "formation",
      "Formation hors ligne",
      ["menu_modules", "menu_plus", "module"],
      ["precedent", "accueil", "apercu_pdf"],
    ),
    rendu: (c) => <EcranFormation modules={catalogue} onEntrainer={c.entrainerSurModule} />,
  },
  {
    cle: "aide",
    icone: "aide",
    groupe: "outils",
    menus: { tiroir: "Aide interactive", laterale: "Aide", plus: "Aide" },
    carte: secondaire("aide", "Aide interactive", ["menu_modules", "menu_plus", "accueil"]),
    rendu: (c) => (
      <EcranAide
        modules={catalogue}
        onOuvrirModule={c.ouvrirModule}
        onOuvrirFormation={() => c.aller({ type: "ecran", ecran: "formation" })}
      />
    ),
  },
  {
    cle: "apropos",
    icone: "apropos",
    groupe: "outils",
    menus: { tiroir: "À propos", laterale: "À propos", plus: "À propos" },
    carte: secondaire("apropos", "À propos", ["menu_modules", "menu_plus"]),
    rendu: () => <EcranAPropos />,
  },
];

const PAR_CLE = new Map(REGISTRE_ECRANS.map((e) => [e.cle, e]));

export function entreeEcran(cle: CleEcran): EntreeRegistre {
  const e = PAR_CLE.get(cle);
  if (!e) throw new Error(`Écran inconnu : ${cle}`);
  return e;
}

/** The routes of this build: every registered screen. */
export const ECRANS_DISPONIBLES: ReadonlySet<CleEcran> = new Set(REGISTRE_ECRANS.map((e) => e.cle));

/** The screen map, drawn from the registry. */
export const CARTE_ECRANS = Object.fromEntries(REGISTRE_ECRANS.map((e) => [e.cle, e.carte])) as Record<
  CleEcran,
  EntreeCarteEcran<CleEcran>
>;
