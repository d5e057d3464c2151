// Main device's exchange with the LAN server, in Debian's Chromium on the real IndexedDB: 5 modules × 2 000
// records, one exchange applying 50 pulled changes and publishing, and an idle exchange. Prints figures.
import { chargeMachine, servirPageBanc } from "./outils-banc";

const PAR_MODULE = 2000;
const CHANGEMENTS = 50;

interface Mesure {
  mediane: number;
  max: number;
}
interface Fenetre {
  bancEquipe: {
    remplir(n: number): Promise<void>;
    octetsPublies(): number;
    chauffer(): Promise<void>;
    echangesAvecChangements(tours: number, n: number): Promise<Mesure>;
    echangesInactifs(tours: number): Promise<Mesure>;
  };
}

async function main(): Promise<void> {
  const { ouvrirNavigateur } = await import("../tests/e2e/outils");
  const serveur = await servirPageBanc("equipe-page.ts");
  const navigateur = await ouvrirNavigateur();
  try {
    const page = await (await navigateur.newContext()).newPage();
    await page.goto(serveur.url);
    await page.waitForFunction(() => "bancEquipe" in globalThis);
    await page.evaluate((n) => (globalThis as unknown as Fenetre).bancEquipe.remplir(n), PAR_MODULE);
    await page.evaluate(() => (globalThis as unknown as Fenetre).bancEquipe.chauffer());

    console.log(`(${chargeMachine()})`);
    const avec = await page.evaluate(
      (n) => (globalThis as unknown as Fenetre).bancEquipe.echangesAvecChangements(7, n),
      CHANGEMENTS,
    );
    const octets = await page.evaluate(() => (globalThis as unknown as Fenetre).bancEquipe.octetsPublies());
    console.log(
      `Échange avec ${CHANGEMENTS} changements tirés (5 × ${PAR_MODULE} fiches, instantané de ` +
        `${(octets / 1e6).toFixed(1)} Mo publié) : médiane ${avec.mediane.toFixed(0)} ms, ` +
        `max ${avec.max.toFixed(0)} ms (cible ≤ 300 ms)`,
    );
    const inactif = await page.evaluate(() =>
      (globalThis as unknown as Fenetre).bancEquipe.echangesInactifs(30),
    );
    console.log(
      `Échange inactif (rien tiré, rien changé) : médiane ${inactif.mediane.toFixed(1)} ms, ` +
        `max ${inactif.max.toFixed(1)} ms (cible ≤ 20 ms)`,
    );
    console.log(`(${chargeMachine()})`);
  } finally {
    await navigateur.close();
    await serveur.arreter();
  }
}

void main().catch((e: unknown) => {
  console.error(e);
  process.exit(1);
});
