// Leases in Debian's Chromium: a month prepared for 1,000 leases, a lease's sheet with 10 years of monthly
// receipts drawn, and a 120-line statement as a PDF. Prints figures; asserts nothing.
import { chargeMachine, executerBancPage, tempsCpuNavigateur } from "./outils-banc";

const BAUX = 1000;

interface Fenetre {
  bancBaux: {
    amorcer(n: number): Promise<void>;
    preparer(n: number): Promise<{ calculMs: number; totalMs: number; creees: number; plancherMs: number }>;
    dessinerFiche(): { ms: number; lignes: number };
    releve(): Promise<{ premier: { ms: number }; suivant: { ms: number; octets: number }; lignes: number }>;
  };
}
const banc = () => (globalThis as unknown as Fenetre).bancBaux;

executerBancPage("baux-page.ts", "bancBaux", async (page) => {
  console.log(`(${chargeMachine()})`);
  // The base is the landlord's, made in an earlier visit: the leases are stored, then the page opens again.
  await page.evaluate((n) => (globalThis as unknown as Fenetre).bancBaux.amorcer(n), BAUX);
  await page.reload();
  await page.waitForFunction(() => "bancBaux" in globalThis);
  let cpu = tempsCpuNavigateur();
  const p = await page.evaluate((n) => (globalThis as unknown as Fenetre).bancBaux.preparer(n), BAUX);
  cpu = tempsCpuNavigateur() - cpu;
  console.log(
    `Mois préparé pour ${BAUX} baux : comptes lus et quittances calculées en ${(p.calculMs / 1000).toFixed(2)} s ` +
      `(cible ≤ 0,5 s) ; avec l'enregistrement journalisé des ${p.creees} quittances : ${(p.totalMs / 1000).toFixed(2)} s ` +
      `(temps CPU de Chromium : ${cpu.toFixed(2)} s)`,
  );
  const ecriture = p.totalMs - p.calculMs;
  console.log(
    `  plancher : les mêmes quittances et entrées du journal écrites en une transaction : ${p.plancherMs.toFixed(0)} ms ; ` +
      `écriture du mois ${ecriture.toFixed(0)} ms, soit ${(ecriture / p.plancherMs).toFixed(2)} × le plancher`,
  );
  const fiche = await page.evaluate(() => (globalThis as unknown as Fenetre).bancBaux.dessinerFiche());
  console.log(
    `Fiche d'un bail, 10 ans de quittances mensuelles (${fiche.lignes} lignes) dessinée en ${fiche.ms.toFixed(1)} ms (cible ≤ 100 ms)`,
  );
  const r = await page.evaluate(() => (globalThis as unknown as Fenetre).bancBaux.releve());
  console.log(
    `Relevé de compte de ${r.lignes} lignes en PDF : ${(r.suivant.ms / 1000).toFixed(2)} s (premier, chargement ` +
      `de la bibliothèque compris : ${(r.premier.ms / 1000).toFixed(2)} s ; ${(r.suivant.octets / 1024).toFixed(0)} Kio) (cible ≤ 1 s)`,
  );
  console.log(`(${chargeMachine()})`);
});
void banc;
