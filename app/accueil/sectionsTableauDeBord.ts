// Sections that features add to the dashboard, under its indicator cards. A section gets what the
// application knows; who is signed in and whether this is a collaborator's copy it reads from the session
// (app/depot). It reads its own data and re-reads whenever the counts change (after every write and on
// return).
import type { ComponentType } from "react";
import type { StructureHebergee } from "../ui/contrats";
import type { Comptages } from "../depot/donnees";

export interface ContexteSectionTableauDeBord {
  structure: StructureHebergee;
  /** Training: what a section sends is not journaled, as training writes nothing real. */
  modeFormation?: boolean;
  largeur: number;
  /** A new object after every recount. */
  comptages: Comptages;
  /**
   * This device's module records, from the same read as the counts, so that the screen reads the stores
   * once: null while that read is under way (wait for it, keep what is shown), undefined when not given
   * (read for yourself).
   */
  tablesLues?: TablesLues;
  /** Opens one record on its sheet in its module. */
  onOuvrirFiche: (moduleId: string, id: string) => void;
}

/** Module records by store name, as one read of the dashboard gave them (training ones included). */
export type TablesLues = Readonly<Record<string, readonly Record<string, unknown>[]>> | null;

export interface SectionTableauDeBord {
  id: string;
  Composant: ComponentType<ContexteSectionTableauDeBord>;
}
