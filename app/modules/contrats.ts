// What the frame gives the module screen. Who is signed in, and which records the device works on, come
// from the session (app/depot), not from here.
import type { DefinitionModuleHebergee, RefRetour, SousVueModule, StructureHebergee } from "../ui/contrats";

/** Props of `EcranModule` (app/modules). */
export interface ProprietesEcranModule<Config = DefinitionModuleHebergee, Structure = StructureHebergee> {
  config: Config;
  devise: string;
  structure: Structure;
  modeFormation: boolean;
  /** After any write: the application recounts the records. */
  onDonneesModifiees: () => void;
  onDirtyChange: (sale: boolean) => void;
  onVueChange: (vue: SousVueModule) => void;
  /** Starts training on this module (module id). */
  onEntrainerFormulaire: (moduleId: string) => void;
  refRetour: RefRetour;
  /** A record to show on its sheet once the list is read (a dashboard list opened it). */
  ficheAOuvrir?: string;
}
