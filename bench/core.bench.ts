// Data core in Debian's Chromium on the real IndexedDB: one Save record with its journal entry, and the
// verification of a 100 000-entry journal. Prints figures; asserts nothing.
import { createServer } from "node:http";
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { resolve } from "node:path";
import { build } from "esbuild";

const ENTREES_JOURNAL = 100_000;

// What bench/core-page.ts puts on the page (functions passed to page.evaluate run there, not here).
interface Fenetre {
  bancCoeur: {
    enregistrements(chauffe: number, mesures: number): Promise<{ mediane: number; p95: number }>;
    remplirJournal(total: number): Promise<void>;
    remplirTombstones(): Promise<void>;
    verification(): Promise<{ ms: number; intact: boolean; total: number }>;
  };
}

/**
 * CPU seconds used so far by this process's descendants (the browser and its helpers), from /proc.
 * On a shared machine wall time depends on the neighbours; CPU time much less so.
 */
function tempsCpuNavigateur(): number {
  const parents = new Map<number, number>();
  const ticks = new Map<number, number>();
  for (const nom of readdirSync("/proc")) {
    if (!/^\d+$/.test(nom)) continue;
    try {
      const stat = readFileSync(`/proc/${nom}/stat`, "utf8");
      const champs = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(nom), Number(champs[1]));
      ticks.set(Number(nom), Number(champs[11]) + Number(champs[12]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const descend = (pid: number): boolean => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p))
      if (p === process.pid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, t] of ticks) if (descend(pid)) total += t;
  return total / 100;
}

async function main(): Promise<void> {
  const { ouvrirNavigateur } = await import("../tests/e2e/outils");
  const paquet = await build({
    entryPoints: [resolve(import.meta.dirname, "core-page.ts")],
    bundle: true,
    format: "iife",
    target: "es2022",
    write: false,
    logLevel: "error",
  });
  const script = paquet.outputFiles[0].text;
  // A real origin on loopback: IndexedDB is not offered to about:blank.
  const serveur = createServer((req, res) => {
    if (req.url === "/banc.js") {
      res.writeHead(200, { "Content-Type": "text/javascript; charset=utf-8" }).end(script);
    } else {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end('<!doctype html><meta charset="utf-8"><title>banc</title><script src="/banc.js"></script>');
    }
  });
  await new Promise<void>((ok) => serveur.listen(0, "127.0.0.1", ok));
  const adresse = serveur.address();
  const port = typeof adresse === "object" && adresse ? adresse.port : 0;
  const navigateur = await ouvrirNavigateur();
  try {
    const page = await (await navigateur.newContext()).newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => "bancCoeur" in globalThis);

    // Figures scale with whatever else the machine is doing: print its load beside them.
    console.log(
      `(charge de la machine : ${loadavg()
        .map((c) => c.toFixed(1))
        .join(" / ")})`,
    );
    const vide = await page.evaluate(() =>
      (globalThis as unknown as Fenetre).bancCoeur.enregistrements(20, 300),
    );
    console.log(
      `Enregistrer une fiche (journal presque vide) : médiane ${vide.mediane.toFixed(2)} ms, ` +
        `p95 ${vide.p95.toFixed(2)} ms (cible ≤ 5 ms)`,
    );

    // Fresh database for the chain: a journal of exactly 100 000 consistent entries.
    await page
      .evaluate(
        () =>
          new Promise<void>((ok) => {
            indexedDB.deleteDatabase("vantro_com_vantro_logivo").onsuccess = () => ok();
          }),
      )
      .catch(() => undefined);
    const debutRemplissage = Date.now();
    await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancCoeur.remplirJournal(n),
      ENTREES_JOURNAL,
    );
    console.log(
      `(journal de ${ENTREES_JOURNAL} entrées écrit en ${((Date.now() - debutRemplissage) / 1000).toFixed(1)} s)`,
    );

    const cpuAvant = tempsCpuNavigateur();
    const verif = await page.evaluate(() => (globalThis as unknown as Fenetre).bancCoeur.verification());
    const cpu = tempsCpuNavigateur() - cpuAvant;
    console.log(
      `verifierJournal sur ${verif.total} entrées : ${(verif.ms / 1000).toFixed(2)} s, ` +
        `${verif.intact ? "intacte" : "ANOMALIE"} (cible ≤ 3 s ; temps CPU de Chromium : ${cpu.toFixed(2)} s)`,
    );

    const plein = await page.evaluate(() =>
      (globalThis as unknown as Fenetre).bancCoeur.enregistrements(20, 300),
    );
    console.log(
      `Enregistrer une fiche (journal de ${ENTREES_JOURNAL} entrées) : médiane ${plein.mediane.toFixed(2)} ms, ` +
        `p95 ${plein.p95.toFixed(2)} ms (cible ≤ 5 ms)`,
    );

    await page.evaluate(() => (globalThis as unknown as Fenetre).bancCoeur.remplirTombstones());
    const tombes = await page.evaluate(() =>
      (globalThis as unknown as Fenetre).bancCoeur.enregistrements(20, 300),
    );
    console.log(
      `Enregistrer une fiche (journal de ${ENTREES_JOURNAL} entrées et 2000 tombstones) : ` +
        `médiane ${tombes.mediane.toFixed(2)} ms, p95 ${tombes.p95.toFixed(2)} ms (cible ≤ 5 ms)`,
    );
  } finally {
    await navigateur.close();
    serveur.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
