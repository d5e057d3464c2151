// Documents in Debian's Chromium: the landscape list statement PDF of 2,000 rental records, and their CSV
// export. Prints figures; asserts nothing.
import { createServer } from "node:http";
import { loadavg } from "node:os";
import { resolve } from "node:path";
import { build } from "esbuild";

const FICHES = 2000;

interface Fenetre {
  bancDocuments: {
    pdf(n: number): Promise<{ ms: number; octets: number }>;
    csv(n: number): Promise<{ ms: number; message: string }>;
  };
}

async function main(): Promise<void> {
  const { ouvrirNavigateur } = await import("../tests/e2e/outils");
  const paquet = await build({
    entryPoints: [resolve(import.meta.dirname, "documents-page.ts")],
    bundle: true,
    format: "iife",
    target: "es2022",
    write: false,
    logLevel: "error",
  });
  const script = paquet.outputFiles[0].text;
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
    const page = await (await navigateur.newContext({ acceptDownloads: true })).newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => "bancDocuments" in globalThis);
    console.log(
      `(charge de la machine : ${loadavg()
        .map((c) => c.toFixed(1))
        .join(" / ")})`,
    );

    const premier = await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancDocuments.pdf(n),
      FICHES,
    );
    const suivant = await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancDocuments.pdf(n),
      FICHES,
    );
    console.log(
      `État PDF paysage de ${FICHES} locations : ${(suivant.ms / 1000).toFixed(2)} s ` +
        `(premier, chargement de la bibliothèque compris : ${(premier.ms / 1000).toFixed(2)} s ; ` +
        `${(suivant.octets / 1024).toFixed(0)} Kio) (cible ≤ 3 s)`,
    );
    const csv = await page.evaluate((n) => (globalThis as unknown as Fenetre).bancDocuments.csv(n), FICHES);
    console.log(
      `Export CSV de ${FICHES} locations : ${csv.ms.toFixed(1)} ms (cible ≤ 300 ms) — ${csv.message}`,
    );
  } finally {
    await navigateur.close();
    await new Promise<void>((ok) => serveur.close(() => ok()));
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
