// What the application reads from the record store at start-up and after changes.
import {
  catalogue,
  fichesLisibles,
  compteChangements,
  dernierChangement,
  moduleParTable,
  ouvrirBase,
  STORE_COMPTES,
  type Fiche,
} from "../core";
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
  return lireStores(catalogue.map((m) => m.table));
}

async function lireStores(noms: string[]): Promise<TablesModules> {
  const db = await ouvrirBase();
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

// Each store's records as the dashboard last read them, with the count of changes its read started at.
const connues = new Map<string, { depuis: number; fiches: Fiche[] }>();
let derniereLecture: LectureTableauDeBord | null = null;

function perimees(): string[] {
  return catalogue
    .map((m) => m.table)
    .filter((t) => {
      const c = connues.get(t);
      return !c || dernierChangement(t) > c.depuis;
    });
}

/**
 * The dashboard's last read while no module store was written since it started (here or in another page),
 * else null. Its counts come as a new object, which tells the sections to look again at what they read.
 */
export function lectureTableauDeBordConnue(): LectureTableauDeBord | null {
  if (!derniereLecture || perimees().length) return null;
  return { tables: derniereLecture.tables, comptages: { ...derniereLecture.comptages } };
}

/**
 * The dashboard's one read: only the stores written since the last one are read again, and the counts
 * come from the records in hand.
 */
export async function lireTableauDeBord(): Promise<LectureTableauDeBord> {
  const connue = lectureTableauDeBordConnue();
  if (connue) return connue;
  // Opened first: a connection opened during the read would make it look stale at once.
  await ouvrirBase();
  const depuis = compteChangements();
  const aLire = perimees();
  const lues = await lireStores(aLire);
  for (const t of aLire) connues.set(t, { depuis, fiches: lues[t] });
  const tables: TablesModules = Object.fromEntries(
    catalogue.map((m) => [m.table, connues.get(m.table)?.fiches ?? []]),
  );
  derniereLecture = { tables, comptages: comptagesDe(tables) };
  return { tables, comptages: { ...derniereLecture.comptages } };
}

// Reads of one store under way, with the count they started at: a screen opening while the read its
// menu click started is still running waits for that read instead of starting another.
const enCours = new Map<string, { depuis: number; lecture: Promise<Fiche[]> }>();

/** Keeps a store's read as the one screens share, unless a read started later was kept already. */
function retenir(table: string, depuis: number, fiches: Fiche[]): void {
  const connue = connues.get(table);
  if (connue && connue.depuis > depuis) return;
  connues.set(table, { depuis, fiches });
  if (!derniereLecture) return;
  const tables = { ...derniereLecture.tables, [table]: fiches };
  derniereLecture = { tables, comptages: comptagesDe(tables) };
}

/**
 * One module store's records (training ones included), for any screen: those already in hand while no
 * write touched the store since they were read (by the dashboard, another screen, or the depot following
 * its own writes), else one read, which the next screens share in turn. The records are shared: screens
 * never change them, they save copies. [] for an unknown store.
 */
export async function lireStoreConnu(table: string): Promise<Fiche[]> {
  if (!moduleParTable(table)) return [];
  const connue = connues.get(table);
  if (connue && dernierChangement(table) <= connue.depuis) return connue.fiches;
  const courante = enCours.get(table);
  if (courante && dernierChangement(table) <= courante.depuis) return courante.lecture;
  const lecture = (async () => {
    // Opened first: a connection opened during the read would make it look stale at once.
    await ouvrirBase();
    const depuis = compteChangements();
    const fiches = (await lireStores([table]))[table];
    retenir(table, depuis, fiches);
    return fiches;
  })();
  const entree = { depuis: compteChangements(), lecture };
  enCours.set(table, entree);
  const fin = () => {
    if (enCours.get(table) === entree) enCours.delete(table);
  };
  lecture.then(fin, fin);
  return lecture;
}

/** Where the changes stood before a write made through the depot (see `suivreEcriture`). */
export interface AvantEcriture {
  table: string;
  compte: number;
  dernier: number;
}

export function avantEcriture(table: string): AvantEcriture {
  return { table, compte: compteChangements(), dernier: dernierChangement(table) };
}

/**
 * A write made through the depot, ended: when it was the only change since `avant` and the dashboard's
 * records of its store were current, they follow it (records put in by key, deleted ones taken out) and
 * the counts are worked out again in memory, so the store is not read again. Otherwise nothing: the next
 * read reads it.
 */
export function suivreEcriture(
  avant: AvantEcriture,
  enregistrees: readonly Fiche[],
  supprimees: readonly unknown[] = [],
): void {
  const { table, compte, dernier } = avant;
  const connue = connues.get(table);
  const seule = compteChangements() === compte + 1 && dernierChangement(table) === compte + 1;
  if (!connue || !derniereLecture || connue.depuis < dernier || !seule) return;
  const parCle = new Map<unknown, Fiche>(connue.fiches.map((f) => [f.id, f]));
  for (const id of supprimees) parCle.delete(id);
  // Copies, as a read would give: the screen that saved keeps its own objects.
  for (const f of fichesLisibles(structuredClone(enregistrees))) parCle.set(f.id, f);
  // In key order, as a read of the store gives them.
  const fiches = [...parCle.values()].sort((a, b) => indexedDB.cmp(a.id, b.id));
  connues.set(table, { depuis: compte + 1, fiches });
  const tables = { ...derniereLecture.tables, [table]: fiches };
  derniereLecture = { tables, comptages: comptagesDe(tables) };
}

/** Records per module id: the operational ones, or with `formation` the training ones only. */
export async function compterEnregistrements(formation = false): Promise<Comptages> {
  return comptagesDe(await lireTablesModules(), formation);
}

export function totalComptages(c: Comptages): number {
  return Object.values(c).reduce((s, n) => s + n, 0);
}
