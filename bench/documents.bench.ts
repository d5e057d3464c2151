// Documents in Debian's Chromium: the landscape list statement PDF of 2,000 rental records, and their CSV
// export. Prints figures; asserts nothing.
import { chargeMachine, servirPageBanc, tempsCpuNavigateur } from "./outils-banc";

const FICHES = 2000;
// A pasted unbroken word in a long-text field; its breaking once grew with the square of its length.
const MOT_LONG = 200_000;

interface Fenetre {
  bancDocuments: {
    pdf(n: number): Promise<{ ms: number; octets: number }>;
    csv(n: number): Promise<{ ms: number; message: string }>;
    motLong(n: number): Promise<{ ms: number; octets: number }>;
  };
}

async function main(): Promise<void> {
  const { ouvrirNavigateur } = await import("../tests/e2e/outils");
  const serveur = await servirPageBanc("documents-page.ts");
  const navigateur = await ouvrirNavigateur();
  try {
    const page = await (await navigateur.newContext({ acceptDownloads: true })).newPage();
    await page.goto(serveur.url);
    await page.waitForFunction(() => "bancDocuments" in globalThis);
    console.log(`(${chargeMachine()})`);

    const premier = await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancDocuments.pdf(n),
      FICHES,
    );
    // The machine is shared: the browser's CPU time says more than the wall time alone.
    const cpuAvant = tempsCpuNavigateur();
    const suivant = await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancDocuments.pdf(n),
      FICHES,
    );
    const cpu = tempsCpuNavigateur() - cpuAvant;
    console.log(
      `État PDF paysage de ${FICHES} locations : ${(suivant.ms / 1000).toFixed(2)} s ` +
        `(premier, chargement de la bibliothèque compris : ${(premier.ms / 1000).toFixed(2)} s ; ` +
        `${(suivant.octets / 1024).toFixed(0)} Kio) (cible ≤ 3 s ; temps CPU de Chromium : ${cpu.toFixed(2)} s)`,
    );
    const cpuMot = tempsCpuNavigateur();
    const mot = await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancDocuments.motLong(n),
      MOT_LONG,
    );
    console.log(
      `PDF d'une fiche avec un mot de ${MOT_LONG.toLocaleString("fr-FR")} caractères : ` +
        `${(mot.ms / 1000).toFixed(2)} s (${(mot.octets / 1024).toFixed(0)} Kio) (cible < 3 s ; ` +
        `temps CPU de Chromium : ${(tempsCpuNavigateur() - cpuMot).toFixed(2)} s)`,
    );
    const csv = await page.evaluate((n) => (globalThis as unknown as Fenetre).bancDocuments.csv(n), FICHES);
    console.log(
      `Export CSV de ${FICHES} locations : ${csv.ms.toFixed(1)} ms (cible ≤ 300 ms) — ${csv.message}`,
    );
  } finally {
    await navigateur.close();
    await serveur.arreter();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
