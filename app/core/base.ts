// The one local database: name, stores and indexes. Stores are only ever added: a new catalogue module
// raises the version, and the upgrade creates the stores that are missing and touches nothing else.
import { openDB, unwrap, type IDBPDatabase, type IDBPTransaction } from "idb";
import { catalogue } from "./catalogue";
import type { DefinitionModule } from "./types";

export const IDENTIFIANT_APPLICATION = "com.vantro.logivo";
export const NOM_BASE = `vantro_${IDENTIFIANT_APPLICATION.replace(/[^A-Za-z0-9]/g, "_")}`;
/**
 * 1: the five first modules; 2: the leases' store; 3: the attachments' two stores; 4: each listed
 * tombstone also gets a `meta` row of its own (no new store: the upgrade writes the rows).
 */
export const VERSION_BASE = 4;

export const STORE_COMPTES = "comptes";
export const STORE_PARAMETRES = "parametres";
export const STORE_JOURNAL = "journal";
export const STORE_META = "meta";
export const STORE_FORMATION = "formation";
/** What is known of each attached file (record, name, type, size, digest): small, read to list them. */
export const STORE_PIECES = "pieces_jointes";
/** The attached files' bytes, apart, so that listing or counting never reads them. */
export const STORE_CONTENUS_PIECES = "pieces_jointes_contenus";

/** Indexed names of a module store: the fixed four, then the first four list columns; first one is the key. */
export function indexDuModule(module: DefinitionModule): string[] {
  const noms = ["id", "cree_le", "est_exemple", "est_formation", ...module.colonnes.slice(0, 4)];
  return [...new Set(noms.filter((n) => n !== ""))];
}

const STORES_FIXES: { nom: string; cle: string; index: string[] }[] = [
  { nom: STORE_COMPTES, cle: "id", index: ["identifiant", "role", "actif"] },
  { nom: STORE_PARAMETRES, cle: "cle", index: [] },
  { nom: STORE_JOURNAL, cle: "id", index: ["horodatage", "action", "cible"] },
  { nom: STORE_META, cle: "cle", index: [] },
  { nom: STORE_FORMATION, cle: "id", index: ["apprenant_id", "module_id", "etat"] },
  { nom: STORE_PIECES, cle: "id", index: ["cible"] },
  { nom: STORE_CONTENUS_PIECES, cle: "id", index: [] },
];

/** The `meta` row holding the list of the newest deletions, in order: what is exchanged and backed up. */
export const CLE_TOMBSTONES = "tombstones_sync";
/**
 * Each tombstone of that list also has a row of its own, under this prefix and its "table|id": a save asks
 * for its record's row instead of reading the whole list, which it then reads only when the row is there.
 */
export const PREFIXE_TOMBSTONE_LISTEE = "tombstone_listee|";

export function cleTombstoneListee(t: { table?: unknown; id?: unknown }): string {
  return `${PREFIXE_TOMBSTONE_LISTEE}${String(t.table)}|${String(t.id)}`;
}

export type Base = IDBPDatabase;

/** A read-write transaction over some stores of the base. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type TransactionEcriture = IDBPTransaction<unknown, any, "readwrite">;

let connexion: Promise<Base> | null = null;

const TABLES_MODULES = new Set(catalogue.map((m) => m.table));
// One counter for every change, and the count at each module store's last one (or the base's replacement).
let changements = 0;
let baseRemplacee = 0;
const derniersChangements = new Map<string, number>();
// Told of each ended write over module stores, here or announced by another page.
const ecouteursModules = new Set<(stores: readonly string[]) => void>();

// Other pages of the same origin write to the same base: they say which stores through this channel
// (anything else than a list of stores means any of them).
const canalModules =
  typeof BroadcastChannel === "function" ? new BroadcastChannel(`${NOM_BASE}_modules`) : null;
if (canalModules) {
  canalModules.onmessage = (e: MessageEvent) => {
    if (Array.isArray(e.data)) changementModules(e.data.map(String), false);
    else {
      baseRemplacee = ++changements;
      prevenir([...TABLES_MODULES]);
    }
  };
  // Under Node (tests) the channel must not keep the process alive.
  (canalModules as { unref?: () => void }).unref?.();
}

function changementModules(stores: readonly string[], annoncer: boolean): void {
  const modules = stores.filter((s) => TABLES_MODULES.has(s));
  if (!modules.length) return;
  changements++;
  for (const s of modules) derniersChangements.set(s, changements);
  if (annoncer) canalModules?.postMessage(modules);
  prevenir(modules);
}

function prevenir(modules: readonly string[]): void {
  for (const e of [...ecouteursModules]) e(modules);
}

/**
 * Calls back, at once, after each write transaction over module stores ends, whoever made it: this page
 * (its screens, the local-network exchange, an import) or another page of the base that announced it.
 * Returns the way to stop listening.
 */
export function ecouterModules(rappel: (stores: readonly string[]) => void): () => void {
  ecouteursModules.add(rappel);
  return () => void ecouteursModules.delete(rappel);
}

/** Where the count of changes stands: a read started now sees every change counted so far. */
export function compteChangements(): number {
  return changements;
}

/**
 * The count at the last write transaction over this module store (here or in another page of the base),
 * once it ended, kept or not: a read started at a count at least as high still holds what the store holds.
 * While this page writes the store, Infinity: no read in hand holds it, and a read started now waits for
 * the write to end (IndexedDB orders a transaction after the read-write ones created before it).
 */
export function dernierChangement(table: string): number {
  if (ecrituresEnCours.tient(table)) return Infinity;
  return Math.max(baseRemplacee, derniersChangements.get(table) ?? 0);
}

/** Keys held by work under way, each as many times as it is taken: a key is held until given back as often. */
export interface CompteurParCle {
  prendre(cles: readonly string[]): void;
  rendre(cles: readonly string[]): void;
  tient(cle: string): boolean;
}

export function compteurParCle(): CompteurParCle {
  const fois = new Map<string, number>();
  return {
    prendre(cles) {
      for (const c of cles) fois.set(c, (fois.get(c) ?? 0) + 1);
    },
    rendre(cles) {
      for (const c of cles) {
        const n = (fois.get(c) ?? 1) - 1;
        if (n > 0) fois.set(c, n);
        else fois.delete(c);
      }
    },
    tient: (c) => fois.has(c),
  };
}

// Module stores with this page's write transactions not yet ended.
const ecrituresEnCours = compteurParCle();

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type TransactionMiseANiveau = IDBPTransaction<unknown, any, "versionchange">;

/**
 * What a stored base of an older version needs beyond new stores. Only IndexedDB requests are awaited,
 * so the upgrade's transaction stays open; a failure aborts it and the base stays as it was.
 */
function migrer(ancienne: number, tx: TransactionMiseANiveau): void {
  if (ancienne >= 1 && ancienne < 4 && tx.objectStoreNames.contains(STORE_META)) {
    const meta = tx.objectStore(STORE_META);
    // A refused request aborts the upgrade by itself; its rejection is heard here, not left unhandled.
    const entendue = (p: Promise<unknown>) => void p.catch(() => undefined);
    entendue(
      (meta.get(CLE_TOMBSTONES) as Promise<{ valeur?: unknown } | undefined>).then((e) => {
        const liste: unknown[] = Array.isArray(e?.valeur) ? e.valeur : [];
        for (const t of liste)
          if (t !== null && typeof t === "object")
            entendue(meta.put({ cle: cleTombstoneListee(t), valeur: true }));
      }),
    );
  }
}

function creerStores(db: IDBPDatabase): void {
  const definitions = [
    ...STORES_FIXES,
    ...catalogue.map((m) => {
      const [cle, ...index] = indexDuModule(m);
      return { nom: m.table, cle, index };
    }),
  ];
  for (const { nom, cle, index } of definitions) {
    if (db.objectStoreNames.contains(nom)) continue;
    const store = db.createObjectStore(nom, { keyPath: cle });
    for (const i of index) store.createIndex(i, i);
  }
}

/** The shared connection, opened (and its stores created) at first use. */
export function ouvrirBase(): Promise<Base> {
  if (!connexion) {
    // A new connection may reach a base replaced meanwhile: nothing read before it is known to hold.
    baseRemplacee = ++changements;
    let ouverte: Promise<Base>;
    try {
      ouverte = openDB(NOM_BASE, VERSION_BASE, {
        upgrade: (db, ancienne, _nouvelle, tx) => {
          creerStores(db as unknown as IDBPDatabase);
          migrer(ancienne, tx as unknown as TransactionMiseANiveau);
        },
        // Another tab asking for a newer version, or the browser closing the base: reopen next time.
        blocking: () => {
          void ouverture.then((db) => db.close());
          connexion = null;
        },
        terminated: () => {
          connexion = null;
        },
      }) as Promise<Base>;
    } catch (erreur) {
      ouverte = Promise.reject(erreur);
    }
    const ouverture = ouverte.catch((erreur: unknown) => {
      if (connexion === ouverture) connexion = null;
      const detail = erreur instanceof Error ? erreur.message : String(erreur);
      throw new Error(`Base de données locale inaccessible : ${detail}`, { cause: erreur });
    });
    connexion = ouverture;
  }
  return connexion;
}

/** Closes the shared connection; the next ouvrirBase() opens a new one. */
export async function fermerBase(): Promise<void> {
  const c = connexion;
  connexion = null;
  baseRemplacee = ++changements;
  if (c) (await c.catch(() => null))?.close();
}

interface EnregistrementCle {
  cle: string;
  valeur: unknown;
}

async function lireCle(store: string, cle: string): Promise<unknown> {
  const db = await ouvrirBase();
  const e = (await db.get(store, cle)) as EnregistrementCle | undefined;
  return e?.valeur;
}

async function ecrireCle(store: string, cle: string, valeur: unknown): Promise<void> {
  const db = await ouvrirBase();
  await db.put(store, { cle, valeur } satisfies EnregistrementCle);
}

/** The `valeur` of a `parametres` record, or undefined when absent. */
export function lireParametre<T = unknown>(cle: string): Promise<T | undefined> {
  return lireCle(STORE_PARAMETRES, cle) as Promise<T | undefined>;
}

export function ecrireParametre(cle: string, valeur: unknown): Promise<void> {
  return ecrireCle(STORE_PARAMETRES, cle, valeur);
}

/** The `valeur` of a `meta` record ("invitations_equipe", …), or undefined when absent. */
export function lireMeta<T = unknown>(cle: string): Promise<T | undefined> {
  return lireCle(STORE_META, cle) as Promise<T | undefined>;
}

export function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  return ecrireCle(STORE_META, cle, valeur);
}

/** The platform's transaction under the promise wrapping (which may have been applied more than once). */
export function transactionBrute(tx: TransactionEcriture): IDBTransaction {
  let t: unknown = tx;
  for (let dessous = unwrap(tx as never); dessous; dessous = unwrap(t as never)) t = dessous;
  return t as IDBTransaction;
}

const LOT_ECRITURE = 500;

/**
 * Puts many values into a store of the caller's transaction, by lots: each lot's requests go as they are,
 * with no promise each, and only its last one is awaited (a transaction answers its requests in order),
 * so the page still gets its turns between lots. A value refused on the spot throws before the next is
 * asked for; one refused later aborts the transaction, and the lot's last request then fails too.
 */
export async function ecrireParLots(
  tx: TransactionEcriture,
  store: string,
  valeurs: readonly unknown[],
): Promise<void> {
  const brut = transactionBrute(tx).objectStore(store);
  for (let debut = 0; debut < valeurs.length; debut += LOT_ECRITURE) {
    let derniere: IDBRequest | undefined;
    for (const v of valeurs.slice(debut, debut + LOT_ECRITURE)) derniere = brut.put(v);
    const requete = derniere;
    if (requete)
      await new Promise<void>((ok, echec) => {
        requete.onsuccess = () => ok();
        requete.onerror = () => echec(requete.error);
      });
  }
}

/**
 * Runs `corps` in one read-write transaction over `stores`; any error aborts it, so none of its writes
 * is kept. `corps` must await only IndexedDB requests, or the transaction commits early.
 */
export async function enUneTransaction<T>(
  stores: string[],
  corps: (tx: TransactionEcriture) => Promise<T>,
): Promise<T> {
  const modules = stores.filter((s) => TABLES_MODULES.has(s));
  ecrituresEnCours.prendre(modules);
  try {
    return await ecrire(stores, corps);
  } finally {
    ecrituresEnCours.rendre(modules);
    changementModules(modules, true);
  }
}

async function ecrire<T>(stores: string[], corps: (tx: TransactionEcriture) => Promise<T>): Promise<T> {
  const db = await ouvrirBase();
  const tx = db.transaction(stores, "readwrite") as TransactionEcriture;
  // A write requested without a promise of its own may abort the transaction while `corps` still waits
  // on something else: its end is heard from the start (and still awaited below).
  tx.done.catch(() => undefined);
  try {
    const resultat = await corps(tx);
    await tx.done;
    return resultat;
  } catch (erreur) {
    try {
      tx.abort();
    } catch {
      // Already aborted by the failed request.
    }
    await tx.done.catch(() => undefined);
    throw erreur;
  }
}

/**
 * Requests every write before waiting for any. A request refused on the spot aborts the transaction: the
 * ones already requested then fail too, and are waited for here rather than left unheard.
 */
export function toutDemander(demandes: (() => Promise<unknown>)[]): Promise<unknown[]> {
  const enCours: Promise<unknown>[] = [];
  try {
    for (const d of demandes) enCours.push(d());
  } catch (erreur) {
    for (const p of enCours) p.catch(() => undefined);
    throw erreur;
  }
  return Promise.all(enCours);
}
