// What the frame gives the module screen.
import type { MutationExterne, ReponseMutationExterne } from "../depot/changements";
import type { DefinitionModuleHebergee, RefRetour, SousVueModule, StructureHebergee } from "../ui/contrats";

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
