// Append-only audit journal: every entry's SHA-256 chains to the one before it.
//
// Order of the chain: `horodatage`, then a `sequence` kept beside it. Two appends in the same millisecond
// would otherwise be ordered by their random ids and the untouched chain could verify as broken.
// Appends and verification use the same order (comparerEntrees).
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex, utf8ToBytes } from "@noble/hashes/utils.js";
import { enUneTransaction, ouvrirBase, STORE_JOURNAL, type TransactionEcriture } from "./base";
import { VerificateurSha256 } from "./sha256Lot";
import type { EntreeJournal, ResultatVerification } from "./types";
import { nouvelUuid } from "./uuid";

export const HASH_GENESE = "0".repeat(64);
export const TAILLE_JOURNAL_RECENT = 80;
// Small enough that the first read and the last check, which nothing overlaps, stay short.
const TAILLE_LOT = 10_000;
// In the worker, lots ten times smaller: while a worker's read of the base answers, the page waits too
// (measured: seconds for lots of 10,000 on a loaded machine, against a tenth of a second for a worker
// that only computes).
const TAILLE_LOT_TRAVAILLEUR = 1_000;

/** Synchronous SHA-256: usable inside an IndexedDB transaction, which any other await would commit. */
export function sha256HexSync(texte: string): string {
  return bytesToHex(sha256(utf8ToBytes(texte)));
}

/** SHA-256 of the UTF-8 text, through the platform's cryptography when the page is a secure context. */
export async function sha256Hex(texte: string): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return sha256HexSync(texte);
  const digest = await subtle.digest("SHA-256", utf8ToBytes(texte) as Uint8Array<ArrayBuffer>);
  return bytesToHex(new Uint8Array(digest));
}

type ContenuChaine = Pick<
  EntreeJournal,
  "hash_precedent" | "horodatage" | "utilisateur" | "action" | "cible" | "details"
>;

/** The six values joined by "|", unescaped: a bar inside a value is hashed as it stands. */
export function contenuChaine(e: ContenuChaine): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].map(String).join("|");
}

function rangSequence(e: EntreeJournal): number {
  return typeof e.sequence === "number" ? e.sequence : -1;
}

/** Chain order: timestamp, then insertion sequence, then id (what the index gives for old entries). */
export function comparerEntrees(a: EntreeJournal, b: EntreeJournal): number {
  if (a.horodatage !== b.horodatage) return a.horodatage < b.horodatage ? -1 : 1;
  const s = rangSequence(a) - rangSequence(b);
  if (s !== 0) return s;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

/** Anything that can read the journal store: a read-only or a read-write transaction. */
interface LectureJournal {
  objectStore(nom: typeof STORE_JOURNAL): {
    index(nom: "horodatage"): {
      openKeyCursor(requete: null, sens: "prev"): Promise<{ key: IDBValidKey } | null>;
      getAll(requete: IDBKeyRange): Promise<unknown[]>;
    };
  };
}

/** The last entry of the chain, read inside the caller's transaction. */
export async function derniereEntree(tx: LectureJournal): Promise<EntreeJournal | undefined> {
  const index = tx.objectStore(STORE_JOURNAL).index("horodatage");
  const curseur = await index.openKeyCursor(null, "prev");
  if (!curseur) return undefined;
  const memeInstant = (await index.getAll(IDBKeyRange.only(curseur.key))) as EntreeJournal[];
  return memeInstant.sort(comparerEntrees).at(-1);
}

/**
 * The head of the chain as this page last wrote or read it. Only a guess: a save checks it inside its own
 * transaction (another tab, a restore or an aborted write may have moved the head) and reads the head
 * afresh when it is wrong, so a stale guess costs a read and never a wrong link.
 */
let teteConnue: EntreeJournal | undefined;

/** Remembers the head once a transaction chained `entree` last (or found it there). */
export function retenirTete(entree: EntreeJournal | undefined): void {
  teteConnue = entree;
}

export function teteSupposee(): EntreeJournal | undefined {
  return teteConnue;
}

const memeTete = (a: EntreeJournal | undefined, b: EntreeJournal | undefined) =>
  a !== undefined &&
  b !== undefined &&
  a.id === b.id &&
  a.horodatage === b.horodatage &&
  a.sequence === b.sequence &&
  a.hash_courant === b.hash_courant;

/**
 * Whether `tete` is still the last entry of the chain, in one read: the entries from its timestamp on,
 * whose last in chain order is the last of the whole chain. Requested before a transaction's writes, it
 * answers for the store as it was before them.
 */
export function confirmerTete(tx: LectureJournal, tete: EntreeJournal): Promise<boolean> {
  const index = tx.objectStore(STORE_JOURNAL).index("horodatage");
  return index.getAll(IDBKeyRange.lowerBound(tete.horodatage)).then((suivantes) => {
    const derniere = (suivantes as EntreeJournal[]).reduce<EntreeJournal | undefined>(
      (max, e) => (max === undefined || comparerEntrees(e, max) > 0 ? e : max),
      undefined,
    );
    return memeTete(derniere, tete);
  });
}

/** The last entry of the chain, inside the caller's transaction: one read when the remembered head holds. */
export async function teteDans(tx: LectureJournal): Promise<EntreeJournal | undefined> {
  const tete = teteConnue;
  if (tete && (await confirmerTete(tx, tete))) return tete;
  const derniere = await derniereEntree(tx);
  teteConnue = derniere;
  return derniere;
}

/** What one journal entry says, before it is chained. */
export interface DemandeJournal {
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
}

// One set of hashing buffers for every chaining: chainerEntrees is synchronous, so never re-entered.
const shaChaine = new VerificateurSha256();

/**
 * The entries that follow `precedente`, chained and hashed, without touching the store: a batch works its
 * chain out before its transaction opens. Pure and synchronous, so it may also run inside a transaction.
 */
export function chainerEntrees(
  precedente: EntreeJournal | undefined,
  demandes: readonly DemandeJournal[],
  maintenant: string = new Date().toISOString(),
): EntreeJournal[] {
  const entrees: EntreeJournal[] = [];
  const sha = shaChaine;
  let avant = precedente;
  for (const d of demandes) {
    // A clock set back must not put the new entry before the last one: the chain would break.
    const horodatage = avant && avant.horodatage > maintenant ? avant.horodatage : maintenant;
    const sansHash = {
      id: nouvelUuid(),
      horodatage,
      utilisateur: String(d.utilisateur),
      action: String(d.action),
      cible: String(d.cible),
      details: String(d.details),
      hash_precedent: avant ? avant.hash_courant : HASH_GENESE,
      sequence: (avant && typeof avant.sequence === "number" ? avant.sequence : 0) + 1,
    };
    const entree: EntreeJournal = { ...sansHash, hash_courant: sha.hex(contenuChaine(sansHash)) };
    entrees.push(entree);
    avant = entree;
  }
  return entrees;
}

/**
 * Appends one entry inside the given transaction. Only IndexedDB requests are awaited here, and the
 * digest is computed synchronously, so the caller's transaction stays open around it.
 */
export async function journaliserDans(
  tx: TransactionEcriture,
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  const [entree] = chainerEntrees(await teteDans(tx), [{ utilisateur, action, cible, details }]);
  // add, never put: an existing id is never overwritten.
  await tx.objectStore(STORE_JOURNAL).add(entree);
  retenirTete(entree);
  return entree;
}

/**
 * Whether entries (a restored journal) form one unbroken chain from the genesis, in chain order. Checked
 * before they replace this device's journal, so a restore never brings in an altered history.
 */
export function chaineIntacte(entrees: readonly EntreeJournal[]): boolean {
  let attendu = HASH_GENESE;
  for (const e of [...entrees].sort(comparerEntrees)) {
    if (e.hash_precedent !== attendu || sha256HexSync(contenuChaine(e)) !== e.hash_courant) return false;
    attendu = e.hash_courant;
  }
  return true;
}

/** Appends one entry, in the given transaction or in its own one over the journal. */
export async function journaliser(
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
  transaction?: TransactionEcriture,
): Promise<EntreeJournal> {
  if (transaction) return journaliserDans(transaction, utilisateur, action, cible, details);
  return enUneTransaction([STORE_JOURNAL], (tx) => journaliserDans(tx, utilisateur, action, cible, details));
}

/**
 * The journal in chain order, lot by lot. Each lot is one read of its own, and the next one is already
 * requested while the caller checks the current one. A lot never splits entries of one timestamp.
 */
async function* lotsDuJournal(taille = TAILLE_LOT): AsyncGenerator<EntreeJournal[]> {
  const db = await ouvrirBase();
  const lire = (plage: IDBKeyRange | null) => {
    const lecture = db.getAllFromIndex(STORE_JOURNAL, "horodatage", plage, taille) as Promise<
      EntreeJournal[]
    >;
    lecture.catch(() => undefined); // still rejects for whoever awaits it
    return lecture;
  };
  let suivant: Promise<EntreeJournal[]> | null = lire(null);
  while (suivant) {
    const lot: EntreeJournal[] = await suivant;
    suivant = null;
    let complet = lot;
    if (lot.length === taille) {
      const dernier = lot[lot.length - 1].horodatage;
      complet = lot.filter((e) => e.horodatage < dernier);
      if (complet.length > 0) {
        suivant = lire(IDBKeyRange.lowerBound(dernier));
      } else {
        complet = (await db.getAllFromIndex(
          STORE_JOURNAL,
          "horodatage",
          IDBKeyRange.only(dernier),
        )) as EntreeJournal[];
        suivant = lire(IDBKeyRange.lowerBound(dernier, true));
      }
    }
    yield complet.sort(comparerEntrees);
  }
}

/** Every entry, in chain order. */
export async function lireJournal(tailleLot = TAILLE_LOT): Promise<EntreeJournal[]> {
  const entrees: EntreeJournal[] = [];
  for await (const lot of lotsDuJournal(tailleLot)) entrees.push(...lot);
  return entrees;
}

/** Entries checked so far, and how many the journal held when the check began. */
export type ProgressionVerification = (verifiees: number, total: number) => void;

/**
 * Walks the whole chain in chain order, lot by lot; the first wrong entry's position is reported. Each lot
 * is checked while the next one is being read, with a synchronous digest on reused buffers (a promise per
 * entry would cost more than the digest itself).
 */
async function verifierEnOrdre(
  surProgression: ProgressionVerification | undefined,
  tailleLot: number,
): Promise<ResultatVerification> {
  const sha = new VerificateurSha256();
  let attendu = HASH_GENESE;
  let position = 0;
  const compte = surProgression ? (await ouvrirBase()).count(STORE_JOURNAL) : Promise.resolve(0);
  compte.catch(() => undefined);
  for await (const lot of lotsDuJournal(tailleLot)) {
    for (const e of lot) {
      if (e.hash_precedent !== attendu || !sha.egal(contenuChaine(e), e.hash_courant)) {
        const total = await (await ouvrirBase()).count(STORE_JOURNAL);
        return { intact: false, total, anomalieIndex: position };
      }
      attendu = e.hash_courant;
      position++;
    }
    if (surProgression) surProgression(position, Math.max(await compte, position));
  }
  return { intact: true, total: position };
}

/**
 * Bounds splitting the journal's keys into ranges read all at once: every key falls in exactly one range
 * whatever its type, and the ids, random UUIDs, spread evenly over them. Small ranges: while a worker's
 * read answers, the page waits on it too.
 */
const BORNES_JOURNAL: readonly string[] = Array.from({ length: 127 }, (_, i) =>
  (2 * (i + 1)).toString(16).padStart(2, "0"),
);

function plagesDuJournal(): IDBKeyRange[] {
  const plages: IDBKeyRange[] = [IDBKeyRange.upperBound(BORNES_JOURNAL[0], true)];
  for (let i = 1; i < BORNES_JOURNAL.length; i++)
    plages.push(IDBKeyRange.bound(BORNES_JOURNAL[i - 1], BORNES_JOURNAL[i], false, true));
  plages.push(IDBKeyRange.lowerBound(BORNES_JOURNAL[BORNES_JOURNAL.length - 1]));
  return plages;
}

/** What the chain's walk keeps of an entry once its own digest is checked. */
interface Maillon {
  precedent: string;
  courant: string;
  horodatage: string;
  sequence: number;
  id: unknown;
}

const comparerMaillons = (a: Maillon, b: Maillon) =>
  comparerEntrees(a as unknown as EntreeJournal, b as unknown as EntreeJournal);

/**
 * The quick proof that the chain is whole: every entry read in key ranges requested together (the base
 * reads the next ones while this side checks the digests of those in hand), then walked from the genesis
 * by its links. It answers only "intact": true when the walk meets every entry in chain order, each with
 * its own digest right, which is exactly when the walk in chain order finds nothing; null on any doubt.
 */
async function chaineEntiere(
  surProgression: ProgressionVerification | undefined,
  tailleLot: number,
): Promise<ResultatVerification | null> {
  const db = await ouvrirBase();
  const store = db.transaction(STORE_JOURNAL, "readonly").store;
  const total = surProgression ? store.count() : Promise.resolve(0);
  const lectures = plagesDuJournal().map((p) => store.getAll(p) as Promise<unknown[]>);
  for (const l of [total, ...lectures]) l.catch(() => undefined); // still rejects for whoever awaits it
  const sha = new VerificateurSha256();
  const maillons: Maillon[] = [];
  let douteuse = false;
  let annoncees = 0;
  for (const [k, lecture] of lectures.entries()) {
    const lot = (await lecture) as EntreeJournal[];
    if (douteuse) continue;
    for (const e of lot) {
      const { hash_precedent, hash_courant, horodatage } = e;
      if (
        typeof hash_precedent !== "string" ||
        typeof hash_courant !== "string" ||
        typeof horodatage !== "string" ||
        !sha.egal(contenuChaine(e), hash_courant)
      ) {
        douteuse = true;
        break;
      }
      maillons.push({
        precedent: hash_precedent,
        courant: hash_courant,
        horodatage,
        sequence: rangSequence(e),
        id: e.id,
      });
    }
    // Heard about once a lot's worth, as the walk in chain order reports, and at the end of the reading.
    const fin = k === lectures.length - 1;
    if (surProgression && !douteuse && (maillons.length - annoncees >= tailleLot || fin)) {
      annoncees = maillons.length;
      surProgression(maillons.length, Math.max(await total, maillons.length));
    }
  }
  if (douteuse) return null;
  const suivant = new Map<string, Maillon>();
  for (const m of maillons) {
    if (suivant.has(m.precedent)) return null;
    suivant.set(m.precedent, m);
  }
  let attendu = HASH_GENESE;
  let avant: Maillon | undefined;
  for (let i = 0; i < maillons.length; i++) {
    const m = suivant.get(attendu);
    if (!m || (avant && comparerMaillons(avant, m) >= 0)) return null;
    attendu = m.courant;
    avant = m;
  }
  return { intact: true, total: maillons.length };
}

/**
 * Checks the whole chain; the first wrong entry's position is reported. The quick proof runs first; a
 * chain it cannot prove whole is walked again in chain order, which locates the fault. `surProgression`
 * hears as the entries are checked.
 */
export async function verifierJournal(
  surProgression?: ProgressionVerification,
  tailleLot = TAILLE_LOT,
): Promise<ResultatVerification> {
  return (await chaineEntiere(surProgression, tailleLot)) ?? verifierEnOrdre(surProgression, tailleLot);
}

/** What the verifying worker answers: its progress, then its result or its failure. */
export type MessageVerification =
  | { type: "progression"; verifiees: number; total: number }
  | { type: "resultat"; resultat: ResultatVerification }
  | { type: "erreur"; message: string };

/** The side of a worker that the verification talks to (the worker's global scope, or a test's stand-in). */
export interface PorteeVerification {
  addEventListener(type: "message", ecouteur: (e: { data: unknown }) => void): void;
  postMessage(message: MessageVerification): void;
}

/** Answers each "verifier" request made to the worker: progress after each lot, then the result. */
export function servirVerification(portee: PorteeVerification): void {
  portee.addEventListener("message", (e) => {
    if ((e.data as { type?: unknown } | null)?.type !== "verifier") return;
    verifierJournal(
      (verifiees, total) => portee.postMessage({ type: "progression", verifiees, total }),
      TAILLE_LOT_TRAVAILLEUR,
    ).then(
      (resultat) => portee.postMessage({ type: "resultat", resultat }),
      (erreur: unknown) =>
        portee.postMessage({
          type: "erreur",
          message: erreur instanceof Error ? erreur.message : String(erreur),
        }),
    );
  });
}

/**
 * The whole chain checked in a worker, so the page keeps answering while a long journal is read and
 * hashed. Where no worker can start (or it fails), the check runs here, as before. `creerTravailleur`
 * starts the worker (a page bundled otherwise gives its own).
 */
export function verifierJournalEnArrierePlan(
  surProgression?: ProgressionVerification,
  creerTravailleur: () => Worker = () =>
    new Worker(new URL("./verificationJournal.worker.ts", import.meta.url), { type: "module" }),
): Promise<ResultatVerification> {
  const ici = () => verifierJournal(surProgression);
  let travailleur: Worker;
  try {
    // Throws where the page has no workers at all.
    travailleur = creerTravailleur();
  } catch {
    return ici();
  }
  return new Promise<ResultatVerification>((ok, echec) => {
    const finir = (suite: () => void) => {
      travailleur.terminate();
      suite();
    };
    travailleur.onmessage = (e: MessageEvent<MessageVerification>) => {
      const m = e.data;
      if (m.type === "progression") surProgression?.(m.verifiees, m.total);
      else if (m.type === "resultat") finir(() => ok(m.resultat));
      else finir(() => void ici().then(ok, echec));
    };
    // A worker that cannot load (a page that refuses it) leaves the check to the page itself.
    travailleur.onerror = (e) => {
      e.preventDefault();
      finir(() => void ici().then(ok, echec));
    };
    travailleur.postMessage({ type: "verifier" });
  });
}

/** The most recent entries, newest first (the journal screen shows 80). */
export async function lireJournalRecent(nombre = TAILLE_JOURNAL_RECENT): Promise<EntreeJournal[]> {
  const db = await ouvrirBase();
  const lues: EntreeJournal[] = [];
  let curseur = await db.transaction(STORE_JOURNAL).store.index("horodatage").openCursor(null, "prev");
  // Read past the limit while the timestamp repeats, so ties are cut in chain order, not id order.
  while (curseur && (lues.length < nombre || curseur.key === lues[lues.length - 1].horodatage)) {
    lues.push(curseur.value as EntreeJournal);
    curseur = await curseur.continue();
  }
  return lues.sort((a, b) => comparerEntrees(b, a)).slice(0, nombre);
}

/** Entries of one action (every reminder sent, every receipt issued), through the journal's index, in chain order. */
export async function lireEntreesAction(action: string): Promise<EntreeJournal[]> {
  const db = await ouvrirBase();
  const entrees = (await db.getAllFromIndex(STORE_JOURNAL, "action", action)) as EntreeJournal[];
  return entrees.sort(comparerEntrees);
}

/** Journal text of a verification, as the journal screen shows it. */
export function texteVerification(r: ResultatVerification): string {
  return r.intact
    ? `Chaîne SHA-256 intacte (${r.total} entrées).`
    : `Anomalie détectée à l'index ${r.anomalieIndex}.`;
}
