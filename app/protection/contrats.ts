// What the frame gives the protection screens: the journal, the wizard and the PIN screen.
import type { Compte } from "../comptes/compte";

/** Props of `EcranJournal` (app/protection). */
export interface ProprietesEcranJournal {
  /** Currency of the amounts in the entries' summaries. */
  devise?: string;
}

/** Props of the first-run wizard: it creates the owner account and the profile, then hands the account. */
export interface ProprietesAssistant {
  onTermine: (compte: Compte) => void;
  /** A backup was restored instead: the application reads the device again (its accounts lead to the PIN). */
  onRestaure?: () => void;
}

/** Props of the PIN screen. */
export interface ProprietesEcranPin {
  comptes: Compte[];
  raison: string;
  onDeverrouille: (compte: Compte) => void;
}
