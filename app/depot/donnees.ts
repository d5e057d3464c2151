// What the application reads from the record store at start-up and after changes.
import { catalogue, fichesLisibles, ouvrirBase, STORE_COMPTES, type Fiche } from "../core";
import { fusionnerStructure, lireStructure, type Structure } from "../core/structure";
import type { Compte } from "../comptes/compte";

export async function chargerComptes(): Promise<Compte[]> {
  const db = await ouvrirBase();
  return (await db.getAll(STORE_COMPTES)) as Compte[];
}

/** The organisation profile merged over its defaults; an unreadable one gives the defaults. */
export async function chargerStructure(): Promise<Structure> {
  try {
    return await lireStructure();
  } catch {
    return fusionnerStructure(undefined);
  }
}

export type Comptages = Record<string, number>;

/** Every module store's records (training ones included), by store name. */
export type TablesModules = Record<string, Fiche[]>;

/** What the dashboard shows, from one read: the records its sections work on and the counts per module. */
export interface LectureTableauDeBord {
  tables: TablesModules;
  comptages: Comptages;
}

/** Every module store in one read-only transaction: one read, however many screens' parts use it. */
export async function lireTablesModules(): Promise<TablesModules> {
  const db = await ouvrirBase();
  const noms = catalogue.map((m) => m.table);
  const tx = db.transaction(noms, "readonly");
  // Booleans are not valid index keys, so training records cannot be left out through an index;
  // one getAll per store is far quicker than walking a cursor.
  const lues = await Promise.all(noms.map((t) => tx.objectStore(t).getAll()));
  await tx.done;
  return Object.fromEntries(noms.map((t, i) => [t, fichesLisibles(lues[i] as Fiche[])]));
}

/** Records per module id, counted in tables already read: the operational ones, or the training ones. */
export function comptagesDe(tables: TablesModules, formation = false): Comptages {
  return Object.fromEntries(
    catalogue.map((m) => {
      let n = 0;
      for (const f of tables[m.table] ?? []) if ((f.est_formation === true) === formation) n++;
      return [m.id, n];
    }),
  );
}

/** The dashboard's one read. */
export async function lireTableauDeBord(): Promise<LectureTableauDeBord> {
  const tables = await lireTablesModules();
  return { tables, comptages: comptagesDe(tables) };
}

/** Records per module id: the operational ones, or with `formation` the training ones only. */
export async function compterEnregistrements(formation = false): Promise<Comptages> {
  return comptagesDe(await lireTablesModules(), formation);
}

export function totalComptages(c: Comptages): number {
  return Object.values(c).reduce((s, n) => s + n, 0);
}
