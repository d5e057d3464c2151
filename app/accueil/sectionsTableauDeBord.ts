// Sections that features add to the dashboard, under its indicator cards. A section gets what the
// application knows; it reads its own data and re-reads whenever the counts change (after every write and
// on return).
import type { ComponentType } from "react";
import type { Compte } from "../comptes/compte";
import type { StructureHebergee } from "../ui/contrats";
import type { Comptages } from "../depot/donnees";

export interface ContexteSectionTableauDeBord {
  compte: Compte;
  structure: StructureHebergee;
  modeCollaborateur: boolean;
  largeur: number;
  /** A new object after every recount. */
  comptages: Comptages;
  /** Collaborator mode only: the snapshot tables, read instead of the database. */
  tablesExternes?: Record<string, Record<string, unknown>[]>;
  /** Opens one record on its sheet in its module. */
  onOuvrirFiche: (moduleId: string, id: string) => void;
}

export interface SectionTableauDeBord {
  id: string;
  Composant: ComponentType<ContexteSectionTableauDeBord>;
}
