// Page side of the core benchmark: bundled with app/core and run in Chromium on the real IndexedDB.
import {
  enregistrerFiche,
  enUneTransaction,
  fusionnerTombstones,
  MAX_TOMBSTONES,
  STORE_JOURNAL,
  verifierJournal,
  verifierJournalEnArrierePlan,
} from "../app/core";
import { contenuChaine, HASH_GENESE, lireJournalRecent, sha256HexSync } from "../app/core/journal";
import { ouvrirBase } from "../app/core/base";
import { VerificateurSha256 } from "../app/core/sha256Lot";
import type { EntreeJournal } from "../app/core";

function mediane(valeurs: number[]): number {
  const v = [...valeurs].sort((a, b) => a - b);
  const m = Math.floor(v.length / 2);
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

/** The values of the n-th record saved by the measures. */
const ficheDeMesure = (n: number) => ({
  reference_loyer: `QTT-BANC-${n}`,
  date_echeance: "05/11/2026",
  code_bien: "KLV-2026-002",
  locataire_nom: "Locataire de mesure",
  telephone: "+242 06 000 00 00",
  periode_loyer: "Novembre 2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 65000,
  statut: "Partiel",
  est_exemple: false,
});

/** Median and 95th percentile (ms) of `mesures` Save record calls, after `chauffe` unmeasured ones. */
async function enregistrements(chauffe: number, mesures: number) {
  const durees: number[] = [];
  for (let i = 0; i < chauffe + mesures; i++) {
    const debut = performance.now();
    await enregistrerFiche("locations_loyers", ficheDeMesure(i), "proprietaire");
    if (i >= chauffe) durees.push(performance.now() - debut);
  }
  const triees = [...durees].sort((a, b) => a - b);
  return { mediane: mediane(durees), p95: triees[Math.floor(triees.length * 0.95)] };
}

/** Appends a valid chain of `total` entries after what the journal holds, in large transactions. */
async function remplirJournal(total: number, parLot = 5000) {
  let precedent = HASH_GENESE;
  const base = Date.parse("2020-01-01T00:00:00.000Z");
  for (let debut = 0; debut < total; debut += parLot) {
    const lot: EntreeJournal[] = [];
    for (let i = debut; i < Math.min(total, debut + parLot); i++) {
      const sansHash = {
        id: crypto.randomUUID(),
        horodatage: new Date(base + Math.floor(i / 3)).toISOString(),
        utilisateur: "proprietaire",
        action: "MODIFICATION",
        cible: `locations_loyers:${i}`,
        details: "version=2",
        hash_precedent: precedent,
        sequence: i + 1,
      };
      precedent = sha256HexSync(contenuChaine(sansHash));
      lot.push({ ...sansHash, hash_courant: precedent });
    }
    // All adds of a lot requested at once: one round of waiting per lot, not per entry.
    await enUneTransaction([STORE_JOURNAL], async (tx) => {
      const store = tx.objectStore(STORE_JOURNAL);
      await Promise.all(lot.map((e) => store.add(e)));
    });
  }
}

/** Fills the tombstone list to its bound: every save reads it. */
async function remplirTombstones() {
  const maintenant = new Date().toISOString();
  await fusionnerTombstones(
    Array.from({ length: MAX_TOMBSTONES }, (_, i) => ({
      table: "locations_loyers",
      id: crypto.randomUUID(),
      deleted_at: maintenant,
      deleted_by: `collaborateur${i % 7}`,
    })),
  );
}

/**
 * The journal screen's check, in its worker, while the page counts how long it goes without answering:
 * the longest gap between two turns of a zero-delay timer.
 */
async function verification() {
  let figee = 0;
  let actif = true;
  let dernier = performance.now();
  const tic = () => {
    // A turn that comes after the watch ended belongs to the check on the page that follows it.
    if (!actif) return;
    const t = performance.now();
    figee = Math.max(figee, t - dernier);
    dernier = t;
    if (actif) setTimeout(tic, 0);
  };
  // The same watch over the idle page first: on a loaded machine a page also goes without answering
  // when it has nothing to do.
  const debutRepos = performance.now();
  setTimeout(tic, 0);
  await new Promise((ok) => setTimeout(ok, 1500));
  const figeeAuRepos = figee;
  const repos = performance.now() - debutRepos;
  // Floor of the wait: a worker of the page that only computes for 3 s, with no reading and no message.
  figee = 0;
  dernier = performance.now();
  const calcul = new Worker(
    URL.createObjectURL(
      new Blob(["const fin = Date.now() + 3000; while (Date.now() < fin); postMessage(0);"], {
        type: "text/javascript",
      }),
    ),
  );
  await new Promise((ok) => (calcul.onmessage = ok));
  calcul.terminate();
  const figeeTravailleurQuiCalcule = Math.max(figee, performance.now() - dernier);
  figee = 0;
  dernier = performance.now();
  let lots = 0;
  const debut = performance.now();
  const resultat = await verifierJournalEnArrierePlan(
    () => lots++,
    () => new Worker("/verification.js"),
  );
  const ms = performance.now() - debut;
  figee = Math.max(figee, performance.now() - dernier);
  actif = false;
  // The same check on the page itself, for comparison.
  const debutPage = performance.now();
  await verifierJournal();
  return {
    ms,
    figee,
    figeeAuRepos,
    repos,
    figeeTravailleurQuiCalcule,
    lots,
    surLaPage: performance.now() - debutPage,
    ...resultat,
  };
}

/**
 * A save against its floor, in alternation so that both see the same machine: batches of `parLot` saves
 * (as `enregistrements` makes them) and batches of as many floor transactions, each writing a record and
 * a journal entry of the same sizes, with fresh ids and no application code around them. Each figure is
 * the median over batches of the time per call (a batch also steps past the page's coarse clock).
 */
async function enregistrementsEtPlancher(chauffe: number, lots: number, parLot = 5) {
  const db = await ouvrirBase();
  const [fiche] = (await db.getAll("locations_loyers", null, 1)) as Record<string, unknown>[];
  const [entree] = (await lireJournalRecent(1)) as unknown as Record<string, unknown>[];
  // Dated long before the chain, so that no save takes a copy for the head.
  const copieEntree = { ...entree, horodatage: "2000-01-01T00:00:00.000Z" };
  const copies: string[] = [];
  const plancher = async () => {
    const id = crypto.randomUUID();
    copies.push(id);
    const tx = db.transaction(["locations_loyers", STORE_JOURNAL], "readwrite");
    void tx.objectStore("locations_loyers").put({ ...fiche, id });
    void tx.objectStore(STORE_JOURNAL).add({ ...copieEntree, id });
    await tx.done;
  };
  let n = 0;
  const enregistrement = () => enregistrerFiche("locations_loyers", ficheDeMesure(n++), "proprietaire");
  const lot = async (travail: () => Promise<unknown>) => {
    const debut = performance.now();
    for (let i = 0; i < parLot; i++) await travail();
    return (performance.now() - debut) / parLot;
  };
  const parEnregistrement: number[] = [];
  const parPlancher: number[] = [];
  for (let k = 0; k < chauffe + lots; k++) {
    // Which goes first changes from one round to the next.
    const [a, b] = k % 2 ? [enregistrement, plancher] : [plancher, enregistrement];
    const ta = await lot(a);
    const tb = await lot(b);
    if (k < chauffe) continue;
    parEnregistrement.push(a === enregistrement ? ta : tb);
    parPlancher.push(a === plancher ? ta : tb);
  }
  // The copies would break the chain: take them out again.
  const nettoyage = db.transaction(["locations_loyers", STORE_JOURNAL], "readwrite");
  for (const id of copies) {
    void nettoyage.objectStore("locations_loyers").delete(id);
    void nettoyage.objectStore(STORE_JOURNAL).delete(id);
  }
  await nettoyage.done;
  return { enregistrement: mediane(parEnregistrement), plancher: mediane(parPlancher) };
}

/**
 * Floor of the verification: one getAll of the journal, then each entry's chained bytes hashed with the
 * faster of WebCrypto (all digests requested at once) and the project's own batch hashing.
 */
async function plancherVerification() {
  const db = await ouvrirBase();
  let debut = performance.now();
  const entrees = (await db.getAll(STORE_JOURNAL)) as EntreeJournal[];
  const lecture = performance.now() - debut;
  const textes = entrees.map((e) => contenuChaine(e));
  debut = performance.now();
  const encodeur = new TextEncoder();
  await Promise.all(textes.map((t) => crypto.subtle.digest("SHA-256", encodeur.encode(t))));
  const webCrypto = performance.now() - debut;
  debut = performance.now();
  const sha = new VerificateurSha256();
  for (const t of textes) sha.hex(t);
  const parLot = performance.now() - debut;
  return { ms: lecture + Math.min(webCrypto, parLot), lecture, webCrypto, parLot, total: entrees.length };
}

Object.assign(globalThis, {
  bancCoeur: {
    enregistrements,
    remplirJournal,
    remplirTombstones,
    verification,
    enregistrementsEtPlancher,
    plancherVerification,
  },
});
