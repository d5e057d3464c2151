// The cockpit with 20,000 records across the five modules (500 properties): the counting rule alone in
// Node, then in Chromium the dashboard's section and chart drawn after the records are read, and the net
// return report drawn and redrawn for another year. Prints figures with the machine's load; asserts nothing.
import { performance } from "node:perf_hooks";
import { catalogue } from "../app/core";
import { chargeMachine, exigerDist, ignorerFeuillesDeStyle } from "./outils-banc";

// The rules reach the leases through their index, which brings screens and their style sheets.
ignorerFeuillesDeStyle();
const { rentabiliteParBien, resumeDuMois, tresorerieDouzeMois } = await import("../app/cockpit/regles");

const BIENS = 500;
const PAR_TABLE = [BIENS, 10_000, 3_500, 3_000, 3_000];
// The page's own clock: a faked one would also fake the performance timeline the figures come from.
const AUJOURDHUI = new Date();
const ANNEE = AUJOURDHUI.getFullYear();

const date = (i: number) =>
  `${String(1 + (i % 28)).padStart(2, "0")}/${String(1 + (i % 12)).padStart(2, "0")}/${ANNEE - 1 + (i % 2)}`;

/** The records of each store, enveloped as the store keeps them. */
function jeu(): Record<string, Record<string, unknown>[]> {
  const champs: ((i: number) => Record<string, unknown>)[] = [
    (i) => ({
      code_bien: `BIE-2026-${String(i).padStart(4, "0")}`,
      designation_bien: `Immeuble ${i}`,
      quantite_stock: 1 + (i % 4),
      prix_unitaire: 5_000_000 + (i % 9) * 1_000_000,
      valeur_stock: (1 + (i % 4)) * (5_000_000 + (i % 9) * 1_000_000),
      statut: i % 7 === 0 ? "Vacant" : "Loué",
    }),
    (i) => {
      const total = 100_000 + (i % 5) * 25_000;
      const verse = i % 6 === 0 ? total / 2 : total;
      return {
        reference_loyer: `LOC-${i}`,
        date_echeance: date(i),
        locataire_nom: `Locataire ${i}`,
        montant_total: total,
        montant_verse: verse,
        reste_a_payer: total - verse,
        statut: verse < total ? "Partiel" : "Payé",
      };
    },
    (i) => ({
      reference_travaux: `TRA-${i}`,
      date_intervention: date(i + 3),
      corps_etat: "Plomberie / Sanitaire",
      montant_total: 80_000,
      montant_verse: i % 3 === 0 ? 30_000 : 80_000,
      reste_a_payer: i % 3 === 0 ? 50_000 : 0,
      statut: "En cours",
    }),
    (i) => ({
      reference_taxe: `TAX-${i}`,
      date_limite: date(i + 7),
      type_obligation: "Impôt foncier bâti",
      montant_attendu: 60_000,
      montant_verse: i % 4 === 0 ? 0 : 60_000,
      reste_a_payer: i % 4 === 0 ? 60_000 : 0,
      statut: "À payer",
    }),
    (i) => ({
      reference_mvt: `CAI-${i}`,
      date_mvt: date(i + 11),
      type_mouvement: i % 2 ? "Entrée" : "Sortie",
      categorie_flux: ["Loyer encaissé", "Caution reçue", "Eau & Électricité", "Crédit immobilier"][i % 4],
      montant_mvt: 20_000 + (i % 10) * 1_000,
      statut: "Validé",
    }),
  ];
  return Object.fromEntries(
    catalogue.map((m, t) => [
      m.table,
      Array.from({ length: PAR_TABLE[t] }, (_, i) => ({
        id: `${m.id}-${i}`,
        op_uuid: `op-${m.id}-${i}`,
        version_enregistrement: 1,
        cree_le: "2026-01-01T00:00:00.000Z",
        modifie_le: "2026-01-01T00:00:00.000Z",
        est_exemple: false,
        est_formation: false,
        code_bien: `BIE-2026-${String(i % BIENS).padStart(4, "0")}`,
        ...champs[t](i),
      })),
    ]),
  );
}

const mediane = (l: number[]) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (l: number[]) => `médiane ${mediane(l).toFixed(1)} ms, max ${Math.max(...l).toFixed(1)} ms`;

/** Each pass on a fresh tables object, so the figures include what a new read costs. */
function regleSeule(tables: Record<string, Record<string, unknown>[]>) {
  const tableau: number[] = [];
  const rapport: number[] = [];
  for (let k = 0; k < 7; k++) {
    let t0 = performance.now();
    const lues = { ...tables };
    resumeDuMois(lues, AUJOURDHUI);
    tresorerieDouzeMois(lues, AUJOURDHUI);
    tableau.push(performance.now() - t0);
    t0 = performance.now();
    rentabiliteParBien({ ...tables }, ANNEE);
    rapport.push(performance.now() - t0);
  }
  console.log(`Règle seule (Node), mois + graphique : ${ms(tableau)}`);
  console.log(`Règle seule (Node), rapport annuel   : ${ms(rapport)}`);
}

async function principal() {
  const tables = jeu();
  const total = Object.values(tables).reduce((s, l) => s + l.length, 0);
  console.log(
    `Fiches : ${total} dont ${BIENS} biens (${PAR_TABLE.slice(1).join(" / ")} dans les modules 2 à 5)`,
  );
  regleSeule(tables);

  const { demarrerServeurDist, deposerFiches, nouveauContexte, ouvrirApplication, ouvrirNavigateur } =
    await import("../tests/e2e/outils");
  const { creerCompte } = await import("../tests/e2e/application-outils");
  exigerDist();
  const serveur = await demarrerServeurDist();
  const navigateur = await ouvrirNavigateur();
  try {
    const contexte = await nouveauContexte(navigateur, "bureau");
    const { page, erreurs } = await ouvrirApplication(contexte, serveur.url);
    await creerCompte(page);
    await deposerFiches(page, tables);

    const laterale = page.getByRole("navigation", { name: "Navigation principale" });
    /** Clicks an entry, then waits for the cockpit's "read → drawn" measure; answers it and the wall time. */
    const mesurer = async (entree: string) => {
      await page.evaluate(() => performance.clearMeasures());
      const t0 = Date.now();
      await laterale.getByRole("button", { name: entree, exact: true }).click();
      const handle = await page.waitForFunction(
        () => performance.getEntriesByName("vantro-cockpit-dessine").at(-1)?.duration,
        undefined,
        { timeout: 60_000, polling: 20 },
      );
      return { dessin: Number(await handle.jsonValue()), total: Date.now() - t0 };
    };

    const tableau: number[] = [];
    const tableauTotal: number[] = [];
    for (let k = 0; k < 5; k++) {
      const m = await mesurer("Accueil");
      tableau.push(m.dessin);
      tableauTotal.push(m.total);
    }
    const titre = await page.locator("#titre-ce-mois").textContent();

    // After a change to one store (announced as another page of the base would): that store is read again.
    const apresEcriture: number[] = [];
    for (let k = 0; k < 3; k++) {
      await page.evaluate(() => {
        const canal = new BroadcastChannel("vantro_com_vantro_logivo_modules");
        canal.postMessage(["locations_loyers"]);
        canal.close();
      });
      await page.waitForTimeout(50);
      apresEcriture.push((await mesurer("Accueil")).total);
    }

    // Floor of a read of the dashboard: one getAll of each module store in one transaction, no application code.
    const plancher = await page.evaluate(
      async (noms) => {
        const base = await new Promise<IDBDatabase>((ok, ko) => {
          const r = indexedDB.open("vantro_com_vantro_logivo");
          r.onsuccess = () => ok(r.result);
          r.onerror = () => ko(r.error);
        });
        const mesures: number[] = [];
        for (let k = 0; k < 3; k++) {
          const t0 = performance.now();
          const tx = base.transaction(noms);
          await Promise.all(
            noms.map(
              (n) =>
                new Promise<void>((ok, ko) => {
                  const r = tx.objectStore(n).getAll();
                  r.onsuccess = () => ok();
                  r.onerror = () => ko(r.error);
                }),
            ),
          );
          mesures.push(performance.now() - t0);
        }
        base.close();
        return Math.min(...mesures);
      },
      catalogue.slice(0, 5).map((m) => m.table),
    );

    console.log(
      `Tableau de bord « ${titre} » : lecture → section et graphique dessinés ${ms(tableau)} (cible ≤ 150 ms)`,
    );
    console.log(
      `  clic « Accueil » → dessiné, rien d'écrit depuis la lecture précédente (la 1re lit tout) : ${ms(tableauTotal)} (cible ≤ 200 ms)`,
    );
    console.log(`  clic « Accueil » → dessiné, Locations écrites entre-temps : ${ms(apresEcriture)}`);
    console.log(
      `  plancher : un getAll de chaque store des modules : ${plancher.toFixed(0)} ms ; médiane après écriture = ${(mediane(apresEcriture) / plancher).toFixed(2)} × le plancher`,
    );

    const premier = await mesurer("Rentabilité par bien");
    const lignes = await page.locator(".rapport-rentabilite tbody tr").count();
    const annee: number[] = [];
    for (const a of [1, 0, 1, 0, 1, 0].map((k) => String(ANNEE - k))) {
      annee.push(
        await page.evaluate(async (valeur) => {
          const choix = document.querySelector<HTMLSelectElement>(".rapport-rentabilite select");
          if (!choix) return NaN;
          const t0 = performance.now();
          Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")?.set?.call(choix, valeur);
          choix.dispatchEvent(new Event("change", { bubbles: true }));
          await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
          return performance.now() - t0;
        }, a),
      );
    }
    console.log(
      `Rapport ${lignes} biens : lecture → dessiné ${premier.dessin.toFixed(1)} ms ; changement d'année → image suivante ${ms(annee)} (cible ≤ 300 ms)`,
    );
    console.log(chargeMachine());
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
