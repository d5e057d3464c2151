// The rent cycle in Debian's Chromium: a month prepared for 1,000 tenancies (read, prepare, save each
// receipt with its journal entry), and "Quittances du mois" for 200 receipts. Prints figures; asserts nothing.
import { chargeMachine, executerBancPage, tempsCpuNavigateur } from "./outils-banc";

const LOCATIONS = 1000;
const QUITTANCES = 200;

interface Fenetre {
  bancLoyers: {
    installer(n: number): Promise<number>;
    preparer(): Promise<{ ms: number; creees: number; mois: string }>;
    pdf(n: number): Promise<{ ms: number; octets: number }>;
  };
}

executerBancPage("loyers-page.ts", "bancLoyers", async (page) => {
  await page.evaluate((n) => (globalThis as unknown as Fenetre).bancLoyers.installer(n), LOCATIONS);
  console.log(`(${chargeMachine()})`);

  // The machine is shared: the browser's CPU time says more than the wall time alone.
  let cpuAvant = tempsCpuNavigateur();
  const prep = await page.evaluate(() => (globalThis as unknown as Fenetre).bancLoyers.preparer());
  let cpu = tempsCpuNavigateur() - cpuAvant;
  console.log(
    `Préparation de ${prep.mois} pour ${LOCATIONS} locations (${prep.creees} quittances enregistrées et ` +
      `journalisées) : ${(prep.ms / 1000).toFixed(2)} s (cible ≤ 3 s ; temps CPU de Chromium : ${cpu.toFixed(2)} s)`,
  );

  const premier = await page.evaluate(
    (n) => (globalThis as unknown as Fenetre).bancLoyers.pdf(n),
    QUITTANCES,
  );
  cpuAvant = tempsCpuNavigateur();
  const suivant = await page.evaluate(
    (n) => (globalThis as unknown as Fenetre).bancLoyers.pdf(n),
    QUITTANCES,
  );
  cpu = tempsCpuNavigateur() - cpuAvant;
  console.log(
    `Quittances du mois, PDF de ${QUITTANCES} quittances : ${(suivant.ms / 1000).toFixed(2)} s ` +
      `(premier, chargement de la bibliothèque compris : ${(premier.ms / 1000).toFixed(2)} s ; ` +
      `${(suivant.octets / 1024).toFixed(0)} Kio) (cible ≤ 5 s ; temps CPU de Chromium : ${cpu.toFixed(2)} s)`,
  );
  console.log(`(${chargeMachine()})`);
});
