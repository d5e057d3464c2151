// Data core in Debian's Chromium on the real IndexedDB: one Save record with its journal entry, and the
// verification of a 100 000-entry journal. Prints figures; asserts nothing.
import { chargeMachine, servirPageBanc, tempsCpuNavigateur } from "./outils-banc";

const ENTREES_JOURNAL = 100_000;

// What bench/core-page.ts puts on the page (functions passed to page.evaluate run there, not here).
interface Fenetre {
  bancCoeur: {
    enregistrements(chauffe: number, mesures: number): Promise<{ mediane: number; p95: number }>;
    remplirJournal(total: number): Promise<void>;
    remplirTombstones(): Promise<void>;
    verification(): Promise<{
      ms: number;
      figee: number;
      figeeAuRepos: number;
      repos: number;
      figeeTravailleurQuiCalcule: number;
      lots: number;
      surLaPage: number;
      intact: boolean;
      total: number;
    }>;
    enregistrementsEtPlancher(
      chauffe: number,
      lots: number,
    ): Promise<{ enregistrement: number; plancher: number }>;
    plancherVerification(): Promise<{
      ms: number;
      lecture: number;
      webCrypto: number;
      parLot: number;
      total: number;
    }>;
  };
}

async function main(): Promise<void> {
  const { ouvrirNavigateur } = await import("../tests/e2e/outils");
  const serveur = await servirPageBanc("core-page.ts", {
    "/verification.js": "../app/core/verificationJournal.worker.ts",
  });
  const navigateur = await ouvrirNavigateur();
  try {
    const page = await (await navigateur.newContext()).newPage();
    await page.goto(serveur.url);
    await page.waitForFunction(() => "bancCoeur" in globalThis);

    // Figures scale with whatever else the machine is doing: print its load beside them.
    console.log(`(${chargeMachine()})`);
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
        `${verif.intact ? "intacte" : "ANOMALIE"} dans un travailleur, ${verif.lots} progressions ` +
        `(cible ≤ 1 s ; temps CPU de Chromium, vérification sur la page comprise : ${cpu.toFixed(2)} s)`,
    );
    console.log(
      `  page sans réponse au plus ${verif.figee.toFixed(0)} ms pendant ce temps (cible ≤ 100 ms), ` +
        `${verif.figeeAuRepos.toFixed(0)} ms au repos pendant ${(verif.repos / 1000).toFixed(1)} s juste avant, ` +
        `${verif.figeeTravailleurQuiCalcule.toFixed(0)} ms pendant 3 s de calcul seul dans un travailleur ; ` +
        `la même vérification sur la page : ${(verif.surLaPage / 1000).toFixed(2)} s`,
    );
    const pv = await page.evaluate(() => (globalThis as unknown as Fenetre).bancCoeur.plancherVerification());
    console.log(
      `  plancher : un getAll (${pv.lecture.toFixed(0)} ms) et le hachage des ${pv.total} contenus ` +
        `(WebCrypto ${pv.webCrypto.toFixed(0)} ms, hachage par lot ${pv.parLot.toFixed(0)} ms) : ${pv.ms.toFixed(0)} ms ; ` +
        `vérification = ${(verif.ms / pv.ms).toFixed(2)} × le plancher (cible ≤ 1,5)`,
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
        `médiane ${tombes.mediane.toFixed(2)} ms, p95 ${tombes.p95.toFixed(2)} ms (cible ≤ 3 ms)`,
    );
    const alternes = await page.evaluate(() =>
      (globalThis as unknown as Fenetre).bancCoeur.enregistrementsEtPlancher(4, 80),
    );
    console.log(
      `  en alternance avec son plancher, une transaction brute (la fiche et une entrée du journal), par lots de 5 : ` +
        `${alternes.enregistrement.toFixed(3)} ms contre ${alternes.plancher.toFixed(3)} ms ; ` +
        `enregistrement = ${(alternes.enregistrement / alternes.plancher).toFixed(2)} × le plancher (cible ≤ 1,5)`,
    );
    console.log(`(${chargeMachine()})`);
  } finally {
    await navigateur.close();
    await serveur.arreter();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
