// What the frame gives the settings screen; who is signed in it reads from the session (app/depot).
import type { RefRetour, StructureHebergee } from "../ui/contrats";

/** Props of `EcranParametres` (app/parametres). `refRetour` closes its backup dialog first on Back. */
export interface ProprietesEcranParametres<Structure = StructureHebergee> {
  structure: Structure;
  /** Called with a profile once it is saved; typed values stay on the screen until then. */
  onStructureModifiee: (structure: Structure) => void;
  onDonneesModifiees: () => void;
  /** A backup replaced the accounts: the signed-in one is read again, and signed out if it is gone. */
  onComptesRestaures?: () => void | Promise<void>;
  /** The screen holds typed values not yet saved: leaving it asks first, as a record form does. */
  onDirtyChange?: (sale: boolean) => void;
  refRetour: RefRetour;
}
