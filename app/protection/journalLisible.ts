// The journal as a person reads it: which module, which record (by its display key) and what it is
// about now, read from the current records. The chained entries themselves are never changed.
import {
  cleAffichage,
  lireFiches,
  moduleParTable,
  resumeFiche,
  type EntreeJournal,
  type Fiche,
} from "../core";

export interface EntreeLisible {
  entree: EntreeJournal;
  /** Store of the module the entry concerns, when it concerns one. */
  table?: string;
  /** The module's name, "—" for entries outside the modules (settings, team, sharing). */
  module: string;
  /** The record's display key; the raw target when the record is gone or the target is no record. */
  cible: string;
  /** What the record is about now, or what the entry says when there is no record to read. */
  resume: string;
  /** The record named by the entry no longer exists. */
  supprimee: boolean;
}

/** The module store and record id an entry names: "{store}:{id}", or the store alone (group deletion). */
export function cibleDe(entree: Pick<EntreeJournal, "cible">): { table: string; id?: string } | null {
  const cible = String(entree.cible ?? "");
  const i = cible.indexOf(":");
  if (i > 0 && moduleParTable(cible.slice(0, i))) return { table: cible.slice(0, i), id: cible.slice(i + 1) };
  return moduleParTable(cible) ? { table: cible } : null;
}

export type FichesParTable = ReadonlyMap<string, ReadonlyMap<string, Fiche>>;

/** The current records of the stores the entries name, each store read once. */
export async function lireFichesCitees(entrees: readonly EntreeJournal[]): Promise<FichesParTable> {
  const tables = new Set<string>();
  for (const e of entrees) {
    const c = cibleDe(e);
    if (c?.id !== undefined) tables.add(c.table);
  }
  const parTable = new Map<string, Map<string, Fiche>>();
  await Promise.all(
    [...tables].map(async (t) => {
      parTable.set(t, new Map((await lireFiches(t)).map((f) => [String(f.id), f])));
    }),
  );
  return parTable;
}

function nombre(details: string): string {
  return /(?:^|;)nb=(\d+)/.exec(details)?.[1] ?? "?";
}

export function lireEntree(entree: EntreeJournal, fiches: FichesParTable, devise?: string): EntreeLisible {
  const c = cibleDe(entree);
  const module = c ? moduleParTable(c.table) : undefined;
  if (!c || !module) {
    return { entree, module: "—", cible: entree.cible, resume: entree.details, supprimee: false };
  }
  if (c.id === undefined) {
    const resume =
      entree.action === "SUPPRESSION_GROUPEE"
        ? `${nombre(entree.details)} fiche(s) supprimée(s)`
        : entree.details;
    return { entree, table: c.table, module: module.nom, cible: "—", resume, supprimee: false };
  }
  const fiche = fiches.get(c.table)?.get(c.id);
  if (!fiche) {
    return {
      entree,
      table: c.table,
      module: module.nom,
      cible: c.id,
      resume: "Fiche supprimée depuis",
      supprimee: true,
    };
  }
  return {
    entree,
    table: c.table,
    module: module.nom,
    cible: cleAffichage(fiche),
    resume: resumeFiche(module, fiche, devise),
    supprimee: false,
  };
}

export interface FiltresJournal {
  /** Identifier of the person, "" for everyone. */
  utilisateur: string;
  /** Module store, "" for every entry. */
  table: string;
}

/** Whether an entry passes the filters (by person, by module). */
export function entreeRetenue(e: EntreeJournal, f: FiltresJournal): boolean {
  return (!f.utilisateur || e.utilisateur === f.utilisateur) && (!f.table || cibleDe(e)?.table === f.table);
}
