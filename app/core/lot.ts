// Saving many records of one store at once (a month's receipts, an import): one read-write transaction
// for the whole batch, so a failure anywhere leaves none of it written and the journal as it was.
//
// Everything the batch writes (records, journal chain, tombstone list) is worked out from one read made
// before the write transaction opens; that transaction reads the same things again and, only when another
// write came in between, works the batch out again from what it now finds. Then every write is requested
// at once: one round of waiting for the batch instead of one per record.
import {
  enUneTransaction,
  ouvrirBase,
  STORE_JOURNAL,
  STORE_META,
  toutDemander,
  transactionBrute,
  type TransactionEcriture,
} from "./base";
import {
  CLE_TOMBSTONES,
  ecrireTombstonesDans,
  exigerModule,
  ficheFusionnee,
  PREFIXE_TOMBSTONE_ARCHIVEE,
  texteNonVide,
} from "./fiches";
import { chainerEntrees, retenirTete, teteDans, type DemandeJournal } from "./journal";
import type { DefinitionModule, EntreeJournal, Fiche, Tombstone, ValeursFiche } from "./types";
import { nouvelUuid } from "./uuid";
import { estObjet } from "./valeurs";
import { validerFiche } from "./validation";

export interface OptionsLot {
  /** Training records: nothing journaled, tombstones left alone. */
  formation?: boolean;
  /** Entries journaled after the records' own, in the same chain and the same transaction. */
  journal?: readonly DemandeJournal[];
}

interface Ligne {
  id: string;
  opUuid: string;
  valeurs: ValeursFiche;
}

/** What the batch depends on in the store. */
interface Lectures {
  stockees: Map<string, Fiche | undefined>;
  derniere: EntreeJournal | undefined;
  tombstones: Tombstone[];
  /** Archived deletions of the batch's ids ("tombstone_archivee|table|id"). */
  archivees: Set<string>;
}

interface Plan {
  resultats: Fiche[];
  aEcrire: Fiche[];
  entrees: EntreeJournal[];
  /** The new tombstone list, when saving brought records back from it. */
  tombstones: Tombstone[] | null;
  /** The list it was worked out from. */
  tombstonesLues: Tombstone[];
  /** Archived deletions that the saved records end. */
  oublier: string[];
}

// Only the requests' own promises are awaited, all requested before the first answer: the transaction
// stays open and the reads cost one round.
type LectureTx = Pick<TransactionEcriture, "objectStore">;

type StoreLu = ReturnType<LectureTx["objectStore"]>;

/**
 * The stored records of these ids. Many ids: the keys between the smallest and the largest are read in
 * one request (bounded), and only the records that exist are fetched; a batch of new records then costs
 * one read, not one per record.
 */
async function lireStockees(store: StoreLu, ids: string[]): Promise<(Fiche | undefined)[]> {
  const une = (id: string) => store.get(id) as Promise<Fiche | undefined>;
  if (ids.length < 16) return Promise.all(ids.map(une));
  const triees = [...ids].sort();
  const plafond = ids.length * 20;
  const cles = await store.getAllKeys(IDBKeyRange.bound(triees[0], triees[triees.length - 1]), plafond);
  if (cles.length >= plafond) return Promise.all(ids.map(une));
  const presentes = new Set<unknown>(cles);
  return Promise.all(ids.map((id) => (presentes.has(id) ? une(id) : undefined)));
}

/**
 * The archived deletions among these ids, in one read of the keys between the smallest and the largest:
 * only those rows are then removed, instead of one removal requested per record.
 */
async function lireArchivees(tx: LectureTx, table: string, ids: readonly string[]): Promise<Set<string>> {
  if (ids.length === 0) return new Set();
  let [min, max] = [ids[0], ids[0]];
  for (const id of ids) {
    if (id < min) min = id;
    if (id > max) max = id;
  }
  const prefixe = `${PREFIXE_TOMBSTONE_ARCHIVEE}${table}|`;
  const cles = await tx
    .objectStore(STORE_META)
    .getAllKeys(IDBKeyRange.bound(`${prefixe}${min}`, `${prefixe}${max}`));
  const voulues = new Set(ids.map((id) => `${prefixe}${id}`));
  return new Set(cles.map(String).filter((c) => voulues.has(c)));
}

/** What the batch depends on; `idsArchives`: the ids whose archived deletions are looked for. */
async function lire(
  tx: LectureTx,
  table: string,
  ids: string[],
  formation: boolean,
  idsArchives: readonly string[] = ids,
): Promise<Lectures> {
  const store = tx.objectStore(table);
  const [stockees, derniere, tombstones, archivees] = await Promise.all([
    lireStockees(store, ids),
    teteDans(tx),
    formation
      ? Promise.resolve(undefined)
      : (tx.objectStore(STORE_META).get(CLE_TOMBSTONES) as Promise<{ valeur?: unknown } | undefined>),
    formation ? Promise.resolve(new Set<string>()) : lireArchivees(tx, table, idsArchives),
  ]);
  return {
    stockees: new Map(ids.map((id, i) => [id, stockees[i]])),
    derniere,
    tombstones: Array.isArray(tombstones?.valeur) ? (tombstones.valeur as Tombstone[]) : [],
    archivees,
  };
}

function memeFiche(a: Fiche | undefined, b: Fiche | undefined): boolean {
  if (!a || !b) return a === b;
  return (
    a.op_uuid === b.op_uuid &&
    a.version_enregistrement === b.version_enregistrement &&
    a.modifie_le === b.modifie_le
  );
}

function memesLectures(a: Lectures, b: Lectures): boolean {
  if (a.derniere?.id !== b.derniere?.id || a.derniere?.hash_courant !== b.derniere?.hash_courant)
    return false;
  if (a.tombstones.length !== b.tombstones.length) return false;
  for (let i = 0; i < a.tombstones.length; i++) {
    const [x, y] = [a.tombstones[i], b.tombstones[i]];
    if (x?.table !== y?.table || x?.id !== y?.id || x?.deleted_at !== y?.deleted_at) return false;
  }
  for (const [id, f] of a.stockees) if (!memeFiche(f, b.stockees.get(id))) return false;
  if (a.archivees.size !== b.archivees.size) return false;
  for (const c of a.archivees) if (!b.archivees.has(c)) return false;
  return true;
}

/** The batch worked out as if its records were saved one after the other. Pure. */
function calculer(
  module: DefinitionModule,
  lignes: readonly Ligne[],
  l: Lectures,
  utilisateur: string,
  o: OptionsLot,
  maintenant: string,
): Plan {
  const formation = o.formation === true;
  const courantes = new Map(l.stockees);
  const aEcrire = new Map<string, Fiche>();
  const resultats: Fiche[] = [];
  const demandes: DemandeJournal[] = [];
  for (const { id, opUuid, valeurs } of lignes) {
    const stockee = courantes.get(id);
    // Sent twice (a retry): the first save stands.
    if (stockee && stockee.op_uuid === opUuid) {
      resultats.push(stockee);
      continue;
    }
    const fiche = ficheFusionnee(module, stockee, valeurs, { id, opUuid, maintenant, formation });
    courantes.set(id, fiche);
    aEcrire.set(id, fiche);
    resultats.push(fiche);
    demandes.push({
      utilisateur,
      action: stockee ? "MODIFICATION" : "CREATION",
      cible: `${module.table}:${id}`,
      details: `version=${fiche.version_enregistrement}`,
    });
  }
  if (formation)
    return {
      resultats,
      aEcrire: [...aEcrire.values()],
      entrees: [],
      tombstones: null,
      tombstonesLues: l.tombstones,
      oublier: [],
    };

  // A record saved again is no longer deleted: out of the list, or its archived row removed.
  const ecrites = new Set(aEcrire.keys());
  const restantes = l.tombstones.filter((t) => !(t?.table === module.table && ecrites.has(String(t.id))));
  return {
    resultats,
    aEcrire: [...aEcrire.values()],
    entrees: chainerEntrees(l.derniere, [...demandes, ...(o.journal ?? [])], maintenant),
    tombstones: restantes.length !== l.tombstones.length ? restantes : null,
    tombstonesLues: l.tombstones,
    // Deleted again after its deletion was archived, a record may be both listed and archived: both go.
    oublier: [...ecrites]
      .map((id) => `${PREFIXE_TOMBSTONE_ARCHIVEE}${module.table}|${id}`)
      .filter((cle) => l.archivees.has(cle)),
  };
}

/**
 * Saves `liste` (values of records of `table`) as one batch: each record as a save would store it
 * (idempotent per `op_uuid`, versioned, journaled unless in training mode), then the extra journal entries.
 * All or nothing: any refusal or failure throws and writes none of it. Returns the stored records in order.
 */
export async function enregistrerFichesLot(
  table: string,
  liste: readonly ValeursFiche[],
  utilisateur: string,
  options: OptionsLot = {},
): Promise<Fiche[]> {
  const module = exigerModule(table);
  if (!Array.isArray(liste)) throw new Error("Enregistrement impossible : la liste des fiches manque.");
  const formation = options.formation === true;
  const lignes: Ligne[] = liste.map((valeurs, i) => {
    if (!estObjet(valeurs)) throw new Error(`Fiche ${i + 1} invalide : les valeurs des champs manquent.`);
    const controle = validerFiche(table, valeurs);
    if (!controle.ok) throw new Error(controle.erreur);
    return {
      id: texteNonVide(valeurs.id) ?? nouvelUuid(),
      opUuid: texteNonVide(valeurs.op_uuid) ?? nouvelUuid(),
      valeurs,
    };
  });
  if (lignes.length === 0 && (formation || !options.journal?.length)) return [];
  const maintenant = new Date().toISOString();

  // A record created by another write between the two transactions makes its add fail: the batch is
  // then worked out again once, from what the store holds by then.
  for (let essai = 0; ; essai++) {
    try {
      return await ecrireLot(module, lignes, utilisateur, options, maintenant);
    } catch (erreur) {
      if (erreur instanceof FicheApparue && essai === 0) continue;
      throw erreur instanceof FicheApparue ? erreur.cause : erreur;
    }
  }
}

class FicheApparue extends Error {}

async function ecrireLot(
  module: DefinitionModule,
  lignes: readonly Ligne[],
  utilisateur: string,
  options: OptionsLot,
  maintenant: string,
): Promise<Fiche[]> {
  const table = module.table;
  const formation = options.formation === true;
  const ids = [...new Set(lignes.map((l) => l.id))];
  const stores = [table, STORE_JOURNAL, STORE_META];
  const db = await ouvrirBase();
  const lecture = db.transaction(stores, "readonly");
  const avant = await lire(lecture as unknown as LectureTx, table, ids, formation);
  await lecture.done;
  const prevu = calculer(module, lignes, avant, utilisateur, options, maintenant);
  const existantes = ids.filter((id) => avant.stockees.get(id) !== undefined);

  // A record added by another write meanwhile: its add is refused and the batch is worked out again.
  let apparue = false;
  const signalerApparue = (e: Event) => {
    if ((e.target as IDBRequest).error?.name === "ConstraintError") apparue = true;
  };
  let ecrites: EntreeJournal[] = [];
  const resultats = await enUneTransaction(stores, async (tx) => {
    // Only what can have moved is read again: the chain's head, the tombstones, the records that existed.
    // A record that did not exist is added, never put, so one that appeared meanwhile is not overwritten.
    const verification = await lire(tx, table, existantes, formation, ids);
    let plan = prevu;
    let nouvelles = new Set(ids.filter((id) => avant.stockees.get(id) === undefined));
    if (
      !memesLectures(
        { ...avant, stockees: new Map(existantes.map((id) => [id, avant.stockees.get(id)])) },
        verification,
      )
    ) {
      plan = calculer(
        module,
        lignes,
        await lire(tx, table, ids, formation),
        utilisateur,
        options,
        maintenant,
      );
      nouvelles = new Set();
    }
    // The many writes go to the stores as they are, with no promise each: the transaction's end says
    // whether they all held, and a refused one aborts it with everything else.
    const brute = transactionBrute(tx);
    const store = brute.objectStore(table);
    const journal = brute.objectStore(STORE_JOURNAL);
    for (const f of plan.aEcrire) {
      if (nouvelles.has(f.id)) store.add(f).onerror = signalerApparue;
      else store.put(f);
    }
    // add, never put: an existing id is never overwritten.
    for (const e of plan.entrees) journal.add(e);
    const meta = tx.objectStore(STORE_META);
    await toutDemander([
      ...plan.oublier.map((cle) => () => meta.delete(cle)),
      ...(plan.tombstones
        ? [() => ecrireTombstonesDans(tx, plan.tombstonesLues, plan.tombstones ?? [])]
        : []),
    ]);
    ecrites = plan.entrees;
    return plan.resultats;
  }).catch((erreur: unknown) => {
    throw apparue ? new FicheApparue("Fiche apparue pendant le lot.", { cause: erreur }) : erreur;
  });
  if (ecrites.length) retenirTete(ecrites[ecrites.length - 1]);
  return resultats;
}
