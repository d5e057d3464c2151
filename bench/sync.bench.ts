// Sync packages in Debian's Chromium on the real IndexedDB: import of 5 × 2000 records over older
// versions, export of the same, a backup of them restored, and a 50 MB package. Prints figures; asserts
// nothing.
import { chargeMachine, executerBancPage, tempsCpuNavigateur } from "./outils-banc";

const PAR_MODULE = 2000;

interface Mesure {
  ms: number;
  blocage: number;
  ajoutes: number;
  remplaces: number;
  ok: boolean;
  octets?: number;
}

// What bench/sync-page.ts puts on the page (functions passed to page.evaluate run there, not here).
interface Fenetre {
  bancSync: {
    preparerVersionsInferieures(n: number): Promise<number>;
    preparerGrosPaquet(mo: number): Promise<number>;
    importer(): Promise<Mesure>;
    exporter(): Promise<Mesure>;
    restaurer(): Promise<Mesure>;
  };
}

const mo = (octets: number) => `${(octets / 1024 / 1024).toFixed(1)} Mo`;

/** Wall time, longest freeze of the page and Chromium's CPU time of one measured step. */
async function mesurer(etape: () => Promise<Mesure>): Promise<Mesure & { texte: string }> {
  const cpuAvant = tempsCpuNavigateur();
  const m = await etape();
  const cpu = tempsCpuNavigateur() - cpuAvant;
  return {
    ...m,
    texte:
      `${(m.ms / 1000).toFixed(2)} s (temps CPU de Chromium : ${cpu.toFixed(2)} s ; ` +
      `plus long blocage de la page : ${m.blocage.toFixed(0)} ms)`,
  };
}

executerBancPage("sync-page.ts", "bancSync", async (page) => {
  const importer = () => page.evaluate(() => (globalThis as unknown as Fenetre).bancSync.importer());

  // Figures scale with whatever else the machine is doing: print its load beside them.
  console.log(`(${chargeMachine()})`);
  const taille = await page.evaluate(
    (n) => (globalThis as unknown as Fenetre).bancSync.preparerVersionsInferieures(n),
    PAR_MODULE,
  );
  const imp = await mesurer(importer);
  console.log(
    `Import d'un paquet de 5 × ${PAR_MODULE} fiches (${mo(taille)}) sur les mêmes fiches en version ` +
      `inférieure, ${imp.remplaces} mises à jour : ${imp.texte} (cible ≤ 3 s)`,
  );
  const exp = await mesurer(() =>
    page.evaluate(() => (globalThis as unknown as Fenetre).bancSync.exporter()),
  );
  console.log(
    `Export des mêmes 5 × ${PAR_MODULE} fiches${exp.ok ? "" : " (ÉCHEC de l'enregistrement)"} : ` +
      `${exp.texte} (cible ≤ 1 s)`,
  );
  const rest = await mesurer(() =>
    page.evaluate(() => (globalThis as unknown as Fenetre).bancSync.restaurer()),
  );
  console.log(
    `Restauration d'une sauvegarde de ces fiches et de leur journal ` +
      `(${mo(rest.octets ?? 0)}, ${rest.ajoutes} fiches) : ${rest.texte}`,
  );
  const grosse = await page.evaluate(() =>
    (globalThis as unknown as Fenetre).bancSync.preparerGrosPaquet(50),
  );
  const gros = await mesurer(importer);
  console.log(
    `Import d'un paquet de ${mo(grosse)} dans une base vide, ${gros.ajoutes} fiches ajoutées : ${gros.texte}`,
  );
  console.log(`(${chargeMachine()})`);
});
