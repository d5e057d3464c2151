// Module list with 20,000 records in Chromium: opening time, keystroke-to-drawn time in the search box,
// frame time while scrolling, and the page's JavaScript heap. Prints figures; asserts nothing.
import { cpus, loadavg } from "node:os";
import { exigerDist } from "./outils-banc";

const NOMBRE = 20_000;
const RECHERCHE = "loc-2026-1";

async function principal() {
  const { demarrerServeurDist, nouveauContexte, ouvrirApplication, ouvrirNavigateur } =
    await import("../tests/e2e/outils");
  const { creerCompte, TITRE_TABLEAU } = await import("../tests/e2e/application-outils");
  exigerDist();
  const serveur = await demarrerServeurDist();
  const navigateur = await ouvrirNavigateur();
  try {
    const contexte = await nouveauContexte(navigateur, "bureau");
    const { page, erreurs } = await ouvrirApplication(contexte, serveur.url);
    await creerCompte(page);
    // tsx keeps function names through a helper that the page does not have.
    await page.evaluate("globalThis.__name = (f) => f");

    // The records go straight into the store, as a long-used installation would hold them.
    await page.evaluate(async (nombre) => {
      const base = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("vantro_com_vantro_logivo");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const statuts = ["Payé", "Partiel", "En retard", "Caution réglée"];
      await new Promise<void>((ok, ko) => {
        const tx = base.transaction("locations_loyers", "readwrite");
        const store = tx.objectStore("locations_loyers");
        const t0 = Date.UTC(2026, 0, 1);
        for (let i = 0; i < nombre; i++) {
          const quantite = 1 + (i % 12);
          const prix = 50_000 + (i % 37) * 5_000;
          const verse = (i * 7_919) % (quantite * prix + 1);
          const moment = new Date(t0 + i * 60_000).toISOString();
          store.put({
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
            telephone: `+242 06 ${String(i).padStart(7, "0")}`,
            periode_loyer: "Novembre 2026",
            quantite,
            prix_unitaire: prix,
            montant_total: quantite * prix,
            montant_verse: verse,
            reste_a_payer: Math.max(0, quantite * prix - verse),
            statut: statuts[i % statuts.length],
            observations: i % 5 === 0 ? "Caution versée, état des lieux signé." : "",
          });
        }
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      base.close();
    }, NOMBRE);

    // As a long-used installation starts: the application opens on its dashboard, which reads the stores.
    await page.reload();
    await page.evaluate("globalThis.__name = (f) => f");
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    const raccourci = page.locator(".acces-rapide button", { hasText: "Locations" });
    await raccourci.locator(".badge", { hasText: String(NOMBRE) }).waitFor();

    // Opening: from the click on the shortcut to the full count and the first rows drawn (seen in the frame
    // that paints them), then to the list ready for a search (two frames later, its search texts computed).
    const ouvrir = () =>
      page.evaluate(async (nombre) => {
        const bouton = [...document.querySelectorAll<HTMLButtonElement>(".acces-rapide button")].find((b) =>
          b.textContent?.includes("Locations"),
        );
        const t0 = performance.now();
        bouton?.click();
        const vue = await new Promise<number>((ok) => {
          const attendre = () => {
            const texte = document.querySelector(".entete-module p")?.textContent ?? "";
            if (texte.startsWith(`${nombre} `) && document.querySelector("tbody tr[data-ligne]"))
              ok(performance.now());
            else requestAnimationFrame(attendre);
          };
          attendre();
        });
        await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
        await new Promise((ok) => setTimeout(ok, 0));
        return { ouverture: vue - t0, prete: performance.now() - t0 };
      }, NOMBRE);
    const retourAccueil = async () => {
      await page
        .getByRole("navigation", { name: "Navigation principale" })
        .getByRole("button", { name: "Accueil" })
        .click();
      await raccourci.waitFor();
      await page.waitForTimeout(300);
    };
    // The store as the dashboard read it at start-up.
    const { ouverture, prete } = await ouvrir();
    // The store written meanwhile by another page of the application: read again on the click.
    await retourAccueil();
    await page.evaluate(() => {
      const canal = new BroadcastChannel("vantro_com_vantro_logivo_modules");
      canal.postMessage(["locations_loyers"]);
      canal.close();
    });
    await page.waitForTimeout(100);
    const relue = await ouvrir();

    // Floor of the opening: one getAll of the store on a connection already open, nothing else.
    const plancher = await page.evaluate(async () => {
      const base = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("vantro_com_vantro_logivo");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const mesures: number[] = [];
      for (let k = 0; k < 3; k++) {
        const t0 = performance.now();
        await new Promise<void>((ok, ko) => {
          const r = base.transaction("locations_loyers").objectStore("locations_loyers").getAll();
          r.onsuccess = () => ok();
          r.onerror = () => ko(r.error);
        });
        mesures.push(performance.now() - t0);
      }
      base.close();
      return Math.min(...mesures);
    });

    // Each keystroke: from the input event to the next painted frame.
    const frappes = await page.evaluate(async (terme) => {
      const champ = document.querySelector<HTMLInputElement>("input[type=search]");
      if (!champ) return [];
      const ecrire = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
      const durees: number[] = [];
      for (let i = 1; i <= terme.length; i++) {
        const t0 = performance.now();
        ecrire?.call(champ, terme.slice(0, i));
        champ.dispatchEvent(new Event("input", { bubbles: true }));
        await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
        durees.push(performance.now() - t0);
      }
      // Back to the whole list for the scrolling figures.
      ecrire?.call(champ, "");
      champ.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
      return durees;
    }, RECHERCHE);
    const compteRecherche = await page.locator(".entete-module p").textContent();

    // Scrolling: frame time for jumps across the whole list.
    const defilement = await page.evaluate(async () => {
      const defileur = document.scrollingElement ?? document.documentElement;
      const candidats = [defileur, ...document.querySelectorAll<HTMLElement>("main, .zone-principale")];
      const boite = candidats.find((el) => el.scrollHeight > el.clientHeight + 10) ?? defileur;
      const durees: number[] = [];
      for (let k = 1; k <= 40; k++) {
        const t0 = performance.now();
        boite.scrollTop = ((boite.scrollHeight - boite.clientHeight) * k) / 40;
        boite.dispatchEvent(new Event("scroll"));
        await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
        durees.push(performance.now() - t0);
      }
      return { durees, lignesDessinees: document.querySelectorAll("tbody tr[data-ligne]").length };
    });

    const cdp = await contexte.newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = (await cdp.send("Runtime.getHeapUsage")) as { usedSize: number };

    const max = (l: number[]) => Math.max(...l);
    const moyenne = (l: number[]) => l.reduce((s, v) => s + v, 0) / l.length;
    console.log(`Fiches dans le module                 : ${NOMBRE}`);
    console.log(
      `Ouverture de la liste                 : ${ouverture.toFixed(0)} ms (cible ≤ 300 ms ; fiches déjà lues par l'accueil)`,
    );
    console.log(`  liste prête pour une recherche      : ${prete.toFixed(0)} ms`);
    console.log(
      `  store écrit par un autre onglet, relu : ${relue.ouverture.toFixed(0)} ms (prête : ${relue.prete.toFixed(0)} ms)`,
    );
    console.log(
      `  plancher : un getAll du store       : ${plancher.toFixed(0)} ms ; ouverture = ${(ouverture / plancher).toFixed(2)} × le plancher, relue = ${(relue.ouverture / plancher).toFixed(2)} ×`,
    );
    console.log(
      `Frappe → liste dessinée ("${RECHERCHE}") : moyenne ${moyenne(frappes).toFixed(1)} ms, max ${max(frappes).toFixed(1)} ms (cible ≤ 100 ms)`,
    );
    console.log(`  détail par frappe (ms)              : ${frappes.map((d) => d.toFixed(0)).join(" ")}`);
    console.log(`  résultat                            : ${compteRecherche}`);
    console.log(
      `Défilement, image suivante           : moyenne ${moyenne(defilement.durees).toFixed(1)} ms, max ${max(defilement.durees).toFixed(1)} ms (${defilement.lignesDessinees} lignes dessinées)`,
    );
    console.log(
      `Tas JavaScript de la page             : ${(usedSize / 1024 / 1024).toFixed(1)} Mo (cible ≤ 150 Mo)`,
    );
    // Figures on a shared machine scale with its load: print it beside them.
    console.log(
      `Charge de la machine                  : ${loadavg()[0].toFixed(1)} pour ${cpus().length} cœurs pendant la mesure`,
    );
    if (erreurs.length) console.log(`Erreurs de la page : ${erreurs.join(" | ")}`);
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
