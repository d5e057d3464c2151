// What the frame gives the protection screens: the settings, the journal, the wizard and the PIN screen.
import type { Compte } from "../comptes/compte";
import type { RefRetour, StructureHebergee } from "../ui/contrats";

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
  /** Currency of the amounts in the entries' summaries. */
  devise?: string;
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
