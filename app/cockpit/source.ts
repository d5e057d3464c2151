// Where the cockpit reads its records. Every screen of the cockpit reads through a `SourceCockpit`, so a
// collaborator's browser hands its snapshot tables instead of the main device's store.
import { catalogue, fichesLisibles, ouvrirBase, type ValeursFiche } from "../core";
import type { Depot } from "../depot";
import type { TablesCockpit } from "./regles";

export type SourceCockpit = () => Promise<TablesCockpit>;

/** The five module stores of this device, read in one transaction. */
export async function lireTablesLocales(): Promise<TablesCockpit> {
  const db = await ouvrirBase();
  const tables = catalogue.map((m) => m.table);
  const tx = db.transaction(tables, "readonly");
  const lues = await Promise.all(tables.map((t) => tx.objectStore(t).getAll()));
  await tx.done;
  return Object.fromEntries(tables.map((t, i) => [t, fichesLisibles(lues[i] as ValeursFiche[])]));
}

/** Tables already in memory (a collaborator's snapshot), or this device's store. */
export function sourceCockpit(enMemoire?: Readonly<Record<string, readonly unknown[]>>): SourceCockpit {
  if (!enMemoire) return lireTablesLocales;
  const tables = enMemoire as TablesCockpit;
  return async () => tables;
}

/** The five modules' records through a screen's data access (training records left out, as the rules do). */
export function sourceDepot(depot: Depot): SourceCockpit {
  return async () =>
    Object.fromEntries(
      await Promise.all(
        catalogue.map(async (m) => [m.table, fichesLisibles((await depot.lire(m.table)) as ValeursFiche[])]),
      ),
    );
}
