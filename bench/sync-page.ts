// Page side of the sync package benchmark: bundled with the package code and run in Chromium on the
// real IndexedDB.
import { catalogue, ouvrirBase, type Fiche } from "../app/core";
import { exporterPaquetSync, importerPaquetSync } from "../app/protection/paquetSync";
import { chiffrerSauvegarde, serialiserEnveloppe } from "../app/protection/enveloppe";
import { construireChargeUtile, restaurerSauvegarde } from "../app/protection/sauvegarde";
import { STRUCTURE_DEFAUT } from "../app/core/structure";

function fiches(table: string, nombre: number, version: number, remplissage = ""): Fiche[] {
  const module = catalogue.find((m) => m.table === table);
  const modele = module?.exemples[0] ?? {};
  return Array.from({ length: nombre }, (_, i) => ({
    ...modele,
    id: `${table}-${i}`,
    op_uuid: `op-${table}-${i}-${version}`,
    version_enregistrement: version,
    cree_le: "2026-01-01T00:00:00.000Z",
    modifie_le: new Date(Date.UTC(2026, 0, 1) + version * 86_400_000).toISOString(),
    est_exemple: false,
    est_formation: false,
    observations: `${remplissage}Version ${version} de la fiche ${i}`,
  }));
}

/** Empties the module stores, then puts `nombre` records per store at `version`. */
async function remplir(nombre: number, version: number): Promise<void> {
  const db = await ouvrirBase();
  const tables = catalogue.map((m) => m.table);
  const tx = db.transaction(tables, "readwrite");
  for (const t of tables) {
    const store = tx.objectStore(t);
    void store.clear();
    for (const f of fiches(t, nombre, version)) void store.put(f);
  }
  await tx.done;
}

/** The text of a package holding `nombre` records per module store at `version`. */
function paquet(nombre: number, version: number, remplissage = ""): string {
  const tables = Object.fromEntries(
    catalogue.map((m) => [m.table, fiches(m.table, nombre, version, remplissage)]),
  );
  return JSON.stringify({
    version_format: 1,
    appareil_emetteur: "klv-banc",
    genere_le: "",
    tables,
    tombstones: [],
  });
}

/** Runs `travail` while a 10 ms timer ticks: the longest gap between ticks is how long the page froze. */
async function mesurer<T>(travail: () => Promise<T>): Promise<{ ms: number; blocage: number; resultat: T }> {
  let dernier = performance.now();
  let blocage = 0;
  const minuteur = setInterval(() => {
    const t = performance.now();
    blocage = Math.max(blocage, t - dernier);
    dernier = t;
  }, 10);
  const debut = performance.now();
  try {
    const resultat = await travail();
    return {
      ms: performance.now() - debut,
      blocage: Math.max(blocage, performance.now() - dernier),
      resultat,
    };
  } finally {
    clearInterval(minuteur);
  }
}

let texteAImporter = "";

/** The database holds `nombre` records per store at version 1; the package the same at version 2. */
async function preparerVersionsInferieures(nombre: number): Promise<number> {
  await remplir(nombre, 1);
  texteAImporter = paquet(nombre, 2);
  return texteAImporter.length;
}

/** An empty database and a package of about `mo` megabytes (long observations). */
async function preparerGrosPaquet(mo: number): Promise<number> {
  await remplir(0, 1);
  const nombre = Math.ceil((mo * 1024 * 1024) / (5 * 1600));
  texteAImporter = paquet(nombre, 1, "x".repeat(1000));
  return texteAImporter.length;
}

async function importer() {
  const m = await mesurer(() => importerPaquetSync(texteAImporter, "proprietaire"));
  return { ms: m.ms, blocage: m.blocage, ajoutes: m.resultat.ajoutes, remplaces: m.resultat.remplaces };
}

async function exporter() {
  const m = await mesurer(() => exporterPaquetSync(null));
  return { ms: m.ms, blocage: m.blocage, ok: m.resultat.ok };
}

/** A backup of what the base holds now (few key iterations: the writes are measured), restored over it. */
async function restaurer() {
  const charge = await construireChargeUtile(STRUCTURE_DEFAUT, Date.now());
  const texte = serialiserEnveloppe(await chiffrerSauvegarde(charge, "phrase du banc", 1000));
  const m = await mesurer(() => restaurerSauvegarde(texte, "phrase du banc", "proprietaire"));
  return {
    ms: m.ms,
    blocage: m.blocage,
    ajoutes: m.resultat.lignes,
    remplaces: 0,
    ok: true,
    octets: texte.length,
  };
}

Object.assign(globalThis, {
  bancSync: { preparerVersionsInferieures, preparerGrosPaquet, importer, exporter, restaurer },
});
