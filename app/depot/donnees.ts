// What the application reads from the record store at start-up and after changes.
import { catalogue, ouvrirBase, STORE_COMPTES } from "../core";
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

/** Records per module id: the operational ones, or with `formation` the training ones only. */
export async function compterEnregistrements(formation = false): Promise<Comptages> {
  const db = await ouvrirBase();
  const tx = db.transaction(
    catalogue.map((m) => m.table),
    "readonly",
  );
  const comptes = await Promise.all(
    catalogue.map(async (m) => {
      // Booleans are not valid index keys, so training records cannot be left out through an index;
      // one getAll per store is far quicker than walking a cursor.
      const fiches = (await tx.objectStore(m.table).getAll()) as { est_formation?: unknown }[];
      let n = 0;
      for (const f of fiches) if ((f.est_formation === true) === formation) n++;
      return [m.id, n] as const;
    }),
  );
  await tx.done;
  return Object.fromEntries(comptes);
}

export function totalComptages(c: Comptages): number {
  return Object.values(c).reduce((s, n) => s + n, 0);
}
