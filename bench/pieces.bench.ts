// A module list of 20,000 records opened without attachments, then with one attachment on every record:
// the list reads no attachment, so both openings should take the same time. Also the space count the
// settings show. Prints figures; asserts nothing.
import { cpus, loadavg } from "node:os";
import type { Page } from "playwright-core";
import { exigerDist } from "./outils-banc";

const NOMBRE = 20_000;
const TAILLE_PIECE = 1024;

/**
 * The records, and when asked one small PDF attachment per record, straight into the page's store, as
 * another page of the application would write them.
 */
async function deposer(page: Page, avecPieces: boolean) {
  await page.evaluate("globalThis.__name = (f) => f");
  await page.evaluate(
    async ({ nombre, avecPieces, taille }) => {
      const base = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("vantro_com_vantro_logivo");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const stores = avecPieces
        ? ["locations_loyers", "pieces_jointes", "pieces_jointes_contenus"]
        : ["locations_loyers"];
      const contenu = new Uint8Array(taille).fill(0x20);
      contenu.set([0x25, 0x50, 0x44, 0x46, 0x2d]);
      await new Promise<void>((ok, ko) => {
        const tx = base.transaction(stores, "readwrite");
        const t0 = Date.UTC(2026, 0, 1);
        for (let i = 0; i < nombre; i++) {
          const moment = new Date(t0 + i * 60_000).toISOString();
          tx.objectStore("locations_loyers").put({
            id: `bench-${i}`,
            op_uuid: `op-bench-${i}`,
            version_enregistrement: 1,
            cree_le: moment,
            modifie_le: moment,
            est_exemple: false,
            est_formation: false,
            reference_loyer: `LOC-2026-${String(i).padStart(5, "0")}`,
            date_echeance: `${String(1 + (i % 28)).padStart(2, "0")}/${String(1 + (i % 12)).padStart(2, "0")}/2026`,
            code_bien: `BIE-2026-${String(i % 300).padStart(4, "0")}`,
            locataire_nom: `Locataire ${i} Mabiala`,
            quantite: 1,
            prix_unitaire: 110_000,
            montant_total: 110_000,
            montant_verse: 110_000,
            reste_a_payer: 0,
            statut: "Payé",
          });
          if (!avecPieces) continue;
          const id = `piece-${i}`;
          tx.objectStore("pieces_jointes").put({
            id,
            cible: `locations_loyers:bench-${i}`,
            table: "locations_loyers",
            fiche_id: `bench-${i}`,
            nom: `recu-${i}.pdf`,
            type: "application/pdf",
            taille,
            sha256: "0".repeat(64),
            ajoute_le: moment,
            ajoute_par: "proprietaire",
          });
          tx.objectStore("pieces_jointes_contenus").put({ id, octets: contenu.slice().buffer });
        }
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      base.close();
      // Announced as another page of the application announces its writes: the list reads the store again.
      const canal = new BroadcastChannel("vantro_com_vantro_logivo_modules");
      canal.postMessage(["locations_loyers"]);
      canal.close();
      await new Promise((ok) => setTimeout(ok, 100));
    },
    { nombre: NOMBRE, avecPieces, taille: TAILLE_PIECE },
  );
}

/** From the click on the shortcut to the full count drawn. */
function ouvrirListe(page: Page): Promise<number> {
  return page.evaluate(async (nombre) => {
    const bouton = [...document.querySelectorAll<HTMLButtonElement>(".acces-rapide button")].find((b) =>
      b.textContent?.includes("Locations"),
    );
    const t0 = performance.now();
    bouton?.click();
    await new Promise<void>((ok) => {
      const attendre = () => {
        const texte = document.querySelector(".entete-module p")?.textContent ?? "";
        if (texte.startsWith(`${nombre} `) && document.querySelector("tbody tr[data-ligne]")) ok();
        else requestAnimationFrame(attendre);
      };
      attendre();
    });
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
    return performance.now() - t0;
  }, NOMBRE);
}

async function principal() {
  const { demarrerServeurDist, nouveauContexte, ouvrirApplication, ouvrirNavigateur } =
    await import("../tests/e2e/outils");
  const { creerCompte } = await import("../tests/e2e/application-outils");
  exigerDist();
  const serveur = await demarrerServeurDist();
  const navigateur = await ouvrirNavigateur();
  try {
    const figures: Record<string, number[]> = { sans: [], avec: [] };
    // Alternated, three times each: the machine's load drifts during the run.
    for (let essai = 0; essai < 3; essai++) {
      for (const cas of ["sans", "avec"] as const) {
        const contexte = await nouveauContexte(navigateur, "bureau");
        const { page } = await ouvrirApplication(contexte, serveur.url);
        await creerCompte(page);
        await deposer(page, cas === "avec");
        figures[cas].push(await ouvrirListe(page));
        await contexte.close();
      }
    }
    const mediane = (l: number[]) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
    console.log(`Fiches dans le module                          : ${NOMBRE}`);
    console.log(
      `Ouverture de la liste sans pièces jointes      : médiane ${mediane(figures.sans).toFixed(0)} ms (${figures.sans.map((d) => d.toFixed(0)).join(", ")})`,
    );
    console.log(
      `Ouverture avec une pièce jointe par fiche      : médiane ${mediane(figures.avec).toFixed(0)} ms (${figures.avec.map((d) => d.toFixed(0)).join(", ")}) (cible : la même)`,
    );
    console.log(
      `Charge de la machine                           : ${loadavg()[0].toFixed(1)} pour ${cpus().length} cœurs pendant la mesure`,
    );
  } finally {
    await navigateur.close();
    await serveur.arreter();
  }
}

principal().catch((e) => {
  console.error(e);
  process.exit(1);
});
