// Navigation state of the application: current screen and module, back stack, unsaved-input guard, menus.
// Plain functions over a value so every rule is checked without drawing anything.
import type { SousVueModule } from "../ui/contrats";
import { REGISTRE_ECRANS, type CleEcran, type Demande, type Droits } from "./ecrans";

export type { Demande, Droits };

export const TAILLE_PILE_RETOUR = 40;

export interface EntreeRetour {
  ecran: CleEcran;
  moduleId?: string;
}

export interface EtatNavigation {
  ecran: CleEcran;
  moduleId: string;
  sousVue: SousVueModule;
  pile: EntreeRetour[];
  formulaireSale: boolean;
  /** A navigation held back by the guard; its dialog shows while set. */
  enAttente: Demande | null;
  tiroirOuvert: boolean;
  menuPlusOuvert: boolean;
}

export function etatInitial(premierModule: string): EtatNavigation {
  return {
    ecran: "accueil",
    moduleId: premierModule,
    sousVue: "liste",
    pile: [],
    formulaireSale: false,
    enAttente: null,
    tiroirOuvert: false,
    menuPlusOuvert: false,
  };
}

export function entreesEgales(a: EntreeRetour, b: EntreeRetour): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? "") === (b.moduleId ?? "");
}

export function positionCourante(etat: EtatNavigation): EntreeRetour {
  return etat.ecran === "module" ? { ecran: "module", moduleId: etat.moduleId } : { ecran: etat.ecran };
}

/** Pushes where we are unless it is where we go; only the last 40 entries are kept. */
export function empiler(pile: EntreeRetour[], courante: EntreeRetour, cible: EntreeRetour): EntreeRetour[] {
  if (entreesEgales(courante, cible)) return pile;
  const suite = [...pile, { ...courante }];
  return suite.length > TAILLE_PILE_RETOUR ? suite.slice(suite.length - TAILLE_PILE_RETOUR) : suite;
}

/** Screens reserved to a permission (the registry says which), and never offered when refused. */
export function ecranAutorise(ecran: CleEcran, droits: Droits): boolean {
  const autorise = REGISTRE_ECRANS.find((e) => e.cle === ecran)?.autorise;
  return autorise ? autorise(droits) : true;
}

function fermerMenus(etat: EtatNavigation): EtatNavigation {
  return etat.tiroirOuvert || etat.menuPlusOuvert
    ? { ...etat, tiroirOuvert: false, menuPlusOuvert: false }
    : etat;
}

function executer(etat: EtatNavigation, demande: Demande): EtatNavigation {
  if (demande.type === "retour") return depiler({ ...etat, enAttente: null });
  const base = { ...fermerMenus(etat), sousVue: "liste" as const, enAttente: null };
  if (demande.type === "module") {
    const cible = { ecran: "module" as const, moduleId: demande.moduleId };
    return {
      ...base,
      pile: empiler(etat.pile, positionCourante(etat), cible),
      ecran: "module",
      moduleId: demande.moduleId,
    };
  }
  const pile =
    demande.reinitialiser || demande.ecran === "accueil"
      ? []
      : empiler(etat.pile, positionCourante(etat), { ecran: demande.ecran });
  return { ...base, pile, ecran: demande.ecran };
}

// Only the screens that report unsaved input: a flag left over elsewhere never holds anything back.
const saisieEnCours = (etat: EtatNavigation) =>
  etat.formulaireSale && (etat.ecran === "module" || etat.ecran === "parametres");

/**
 * Go to a module or a screen. A forbidden screen leaves the state as it is (same object); unsaved input
 * (a record form, the settings) holds the navigation back and closes the menus.
 */
export function naviguer(etat: EtatNavigation, demande: Demande, droits: Droits): EtatNavigation {
  if (demande.type === "ecran" && !ecranAutorise(demande.ecran, droits)) return etat;
  if (saisieEnCours(etat)) {
    return { ...fermerMenus(etat), enAttente: demande };
  }
  return executer(etat, demande);
}

/** "Quitter sans enregistrer": the dirty flag goes and the held navigation runs. */
export function quitterSansEnregistrer(etat: EtatNavigation): EtatNavigation {
  if (!etat.enAttente) return etat;
  return executer({ ...etat, formulaireSale: false }, etat.enAttente);
}

/** "Continuer la saisie" (or Back while the dialog shows): the held navigation is dropped. */
export function continuerSaisie(etat: EtatNavigation): EtatNavigation {
  return etat.enAttente ? { ...etat, enAttente: null } : etat;
}

/**
 * Last step of Back: pop the stack, or go to the dashboard from any other screen when it is empty.
 * Returns the same object when there is nowhere to go. The stack is not pushed.
 */
export function depiler(etat: EtatNavigation): EtatNavigation {
  let destination: EntreeRetour | undefined;
  let pile = etat.pile;
  if (pile.length > 0) {
    destination = pile[pile.length - 1];
    pile = pile.slice(0, -1);
  } else if (etat.ecran !== "accueil") {
    destination = { ecran: "accueil" };
  }
  if (!destination) return etat;
  return {
    ...fermerMenus(etat),
    pile,
    ecran: destination.ecran,
    moduleId: destination.ecran === "module" && destination.moduleId ? destination.moduleId : etat.moduleId,
    sousVue: "liste",
    formulaireSale: false,
  };
}

export function basculerTiroir(etat: EtatNavigation): EtatNavigation {
  return { ...etat, tiroirOuvert: !etat.tiroirOuvert, menuPlusOuvert: false };
}

export function basculerMenuPlus(etat: EtatNavigation): EtatNavigation {
  return { ...etat, menuPlusOuvert: !etat.menuPlusOuvert, tiroirOuvert: false };
}

export { fermerMenus };

export interface ContexteRetour {
  /** A date field's calendar is open (body data-calendrier-ouvert). */
  calendrierOuvert: boolean;
  /** The hosted screen's own back (settings: backup dialog; module screen: dialogs and sub-views). */
  retourInterne: (() => boolean) | null;
  /** Synchronisation conflicts wait in the conflict dialog. */
  conflitsEnAttente?: boolean;
}

export type ResultatRetour =
  | { type: "calendrier" }
  | { type: "interne" }
  | { type: "conflits" }
  | { type: "etat"; etat: EtatNavigation }
  | { type: "rien" };

/**
 * Back, in order: close an open calendar, drop a held navigation, let the settings screen close its
 * backup dialog, drop the pending conflicts, close the menus, let the module screen step back inside itself, then pop the stack.
 */
export function decisionRetour(etat: EtatNavigation, ctx: ContexteRetour): ResultatRetour {
  if (ctx.calendrierOuvert) return { type: "calendrier" };
  if (etat.enAttente) return { type: "etat", etat: continuerSaisie(etat) };
  if (etat.ecran === "parametres" && ctx.retourInterne?.()) return { type: "interne" };
  if (ctx.conflitsEnAttente) return { type: "conflits" };
  if (etat.tiroirOuvert || etat.menuPlusOuvert) return { type: "etat", etat: fermerMenus(etat) };
  if (etat.ecran === "module" && ctx.retourInterne?.()) return { type: "interne" };
  // Unsaved settings: Back asks first, like any other way out.
  if (etat.ecran === "parametres" && etat.formulaireSale) {
    return { type: "etat", etat: { ...etat, enAttente: { type: "retour" } } };
  }
  const suivant = depiler(etat);
  return suivant === etat ? { type: "rien" } : { type: "etat", etat: suivant };
}
