// What the shell gives the screens it hosts. The hosted screens type their props from here.
import type { MutableRefObject } from "react";
import type { Compte } from "../team/comptes";

/** Screen keys of the screen map. */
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

/** Sub-view that the module screen reports. */
export type SousVueModule = "liste" | "formulaire" | "fiche";

/**
 * Set by a hosted screen to a function that goes back one step inside itself (closes its own dialog,
 * returns from a form or sheet to its list) and returns true when it consumed the request.
 * The screen puts null back when it unmounts.
 */
export type RefRetour = MutableRefObject<(() => boolean) | null>;

/**
 * The module definition as the shell reads it. The catalogue's own type carries more; the shell passes
 * the catalogue's object through untouched.
 */
export interface DefinitionModuleHebergee {
  id: string;
  nom: string;
  nomCourt?: string;
  icone: string;
  table: string;
  [cle: string]: unknown;
}

/** Organisation profile as the shell reads it (merged over its defaults before it reaches a screen). */
export interface StructureHebergee {
  nomOrganisme: string;
  paysCode: string;
  devise: string;
  [cle: string]: unknown;
}

/** A change sent to the main device from a collaborator's browser. */
export interface MutationExterne {
  type: string;
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number;
}

export interface ReponseMutationExterne {
  ok: boolean;
  offline?: boolean;
  conflict?: boolean;
  record?: Record<string, unknown>;
  message?: string;
}

/** Props of `EcranModule` (app/modules). */
export interface ProprietesEcranModule<Config = DefinitionModuleHebergee, Structure = StructureHebergee> {
  config: Config;
  /** The signed-in account's `identifiant`. */
  utilisateur: string;
  role: string;
  devise: string;
  structure: Structure;
  modeFormation: boolean;
  /** Collaborator mode only: the collaborator's copy of the tables, read instead of the database. */
  tablesExternes?: Record<string, Record<string, unknown>[]>;
  /** Collaborator mode only: sends a change to the main device. */
  onMutationExterne?: (mutation: MutationExterne) => Promise<ReponseMutationExterne>;
  /** After any write: the shell recounts the records. */
  onDonneesModifiees: () => void;
  onDirtyChange: (sale: boolean) => void;
  onVueChange: (vue: SousVueModule) => void;
  /** Starts training on this module (module id). */
  onEntrainerFormulaire: (moduleId: string) => void;
  refRetour: RefRetour;
  /** A record to show on its sheet once the list is read (a dashboard list opened it). */
  ficheAOuvrir?: string;
}

/** Props of `EcranParametres` (app/protection). `refRetour` closes its backup dialog first on Back. */
export interface ProprietesEcranParametres<Structure = StructureHebergee> {
  compte: Compte;
  structure: Structure;
  /** Called with a profile once it is saved; typed values stay on the screen until then. */
  onStructureModifiee: (structure: Structure) => void;
  onDonneesModifiees: () => void;
  /** The screen holds typed values not yet saved: leaving it asks first, as a record form does. */
  onDirtyChange?: (sale: boolean) => void;
  refRetour: RefRetour;
}

/** Props of `EcranJournal` (app/protection). */
export interface ProprietesEcranJournal {
  compte: Compte;
}

/** Props of the first-run wizard: it creates the owner account and the profile, then hands the account. */
export interface ProprietesAssistant {
  onTermine: (compte: Compte) => void;
  /** A backup was restored instead: the shell reads the device again (its accounts lead to the PIN). */
  onRestaure?: () => void;
}

/** Props of the PIN screen. */
export interface ProprietesEcranPin {
  comptes: Compte[];
  raison: string;
  onDeverrouille: (compte: Compte) => void;
}

/**
 * Date field calendar: while open it sets document.body.dataset.calendrierOuvert = "1" (and removes it on
 * close), and closes on this window event, which the shell sends on Back.
 */
export const EVENEMENT_RETOUR_CALENDRIER = "vantro-back-cal";
