// Page load → dashboard drawn with its counts, with 10,000 records over the first five modules (the leases
// module stays empty), in Chromium.
// Prints the figures; the target (at most 1 s) is read, not enforced.
import { cpus, loadavg } from "node:os";
import { exigerDist } from "./outils-banc";

const TABLES = [
  "biens_immobiliers",
  "locations_loyers",
  "travaux_entretien",
  "taxes_obligations",
  "tresorerie_propriete",
];
const PAR_MODULE = 2000;
// Every module has its quick-access badge; the leases module's stays at 0.
const MODULES = TABLES.length + 1;
const ESSAIS = 5;

async function principal() {
  const { demarrerServeurDist, nouveauContexte, ouvrirApplication, ouvrirNavigateur } =
    await import("../tests/e2e/outils");
  const { creerCompte } = await import("../tests/e2e/application-outils");
  exigerDist();
  const serveur = await demarrerServeurDist();
  const navigateur = await ouvrirNavigateur();
  try {
    const contexte = await nouveauContexte(navigateur, "bureau");
    const { page } = await ouvrirApplication(contexte, serveur.url);
    await creerCompte(page);
    /** ms from navigation start until the filled modules' badges show `n` (the others 0), over ESSAIS reloads. */
    async function mesurer(n: number): Promise<number[]> {
      const attendus = [
        ...Array(TABLES.length).fill(String(n)),
        ...Array(MODULES - TABLES.length).fill("0"),
      ].sort();
      const mesures: number[] = [];
      for (let i = 0; i < ESSAIS; i++) {
        await page.reload();
        await page.waitForFunction(
          (attendus) => {
            const textes = Array.from(
              document.querySelectorAll(".acces-rapide .badge"),
              (b) => b.textContent ?? "",
            );
            return JSON.stringify(textes.sort()) === JSON.stringify(attendus);
          },
          attendus,
          { polling: "raf", timeout: 30_000 },
        );
        mesures.push(await page.evaluate(() => performance.now()));
      }
      return mesures.sort((x, y) => x - y);
    }
    const afficher = (libelle: string, m: number[]) =>
      console.log(
        `  ${libelle} : médiane ${m[Math.floor(m.length / 2)].toFixed(0)} ms (essais ${m.map((x) => x.toFixed(0)).join(", ")})`,
      );

    const vide = await mesurer(0);

    await page.evaluate(
      async ({ tables, n }) => {
        const db = await new Promise<IDBDatabase>((ok, ko) => {
          const r = indexedDB.open("vantro_com_vantro_logivo");
          r.onsuccess = () => ok(r.result);
          r.onerror = () => ko(r.error);
        });
        const maintenant = new Date().toISOString();
        await new Promise<void>((ok, ko) => {
          const tx = db.transaction(tables, "readwrite");
          for (const table of tables) {
            const store = tx.objectStore(table);
            for (let i = 0; i < n; i++) {
              store.put({
                id: `${table}-${i}`,
                op_uuid: crypto.randomUUID(),
                version_enregistrement: 1,
                cree_le: maintenant,
                modifie_le: maintenant,
                est_exemple: false,
                est_formation: false,
                statut: "Payé",
                observations: `Enregistrement de mesure numéro ${i}`,
              });
            }
          }
          tx.oncomplete = () => ok();
          tx.onerror = () => ko(tx.error);
        });
        db.close();
      },
      { tables: TABLES, n: PAR_MODULE },
    );

    const mesures = await mesurer(PAR_MODULE);
    console.log(
      `démarrage → tableau de bord dessiné (objectif : ≤ 1000 ms avec ${TABLES.length * PAR_MODULE})`,
    );
    afficher("base vide", vide);
    afficher(`${TABLES.length * PAR_MODULE} enregistrements`, mesures);
    console.log(`  charge de la machine (1 min) : ${loadavg()[0].toFixed(1)} sur ${cpus().length} cœurs`);
    await contexte.close();
  } finally {
    await navigateur.close();
    await serveur.arreter();
  }
}

principal().catch((e) => {
  console.error(e);
  process.exit(1);
});
