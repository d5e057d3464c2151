// Page side of the leases benchmark, run in Chromium: a month prepared for 1,000 leases (reading the
// accounts, working out the receipts, then saving them through the one save path with their journal
// entries), a lease's sheet with 10 years of monthly receipts drawn, and a 120-line statement as a PDF.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { unwrap } from "idb";
import { lireFiches, ouvrirBase, STORE_JOURNAL, type Fiche, type ValeursFiche } from "../app/core";
import { produirePdfDepuis } from "../app/documents/pdf";
import { compteDuBail, indexerComptes } from "../app/baux/compte";
import { preparerMoisBaux } from "../app/baux/preparation";
import { definitionReleve } from "../app/baux/releve";
import { SectionCompteBail } from "../app/baux/SectionsBaux";
import { verifierPaiement } from "../app/baux/paiements";
import type { ContexteModule } from "../app/modules/extensions";
import { cheminEnregistrement, cheminEnregistrementLot } from "../app/depot/enregistrement";
import { creerQuittancesDuMois } from "../app/baux/operations";

const enregistrer = (table: string, valeurs: ValeursFiche, versionBase?: number) =>
  cheminEnregistrement({ table, valeurs, versionBase, utilisateur: "proprio", modeFormation: false });

const bail = (i: number): ValeursFiche => ({
  id: `bail-${i}`,
  numero_bail: `BAI-2026-${String(i).padStart(4, "0")}`,
  code_bien: `KLV-${i % 40}`,
  lot: `S${i % 8}`,
  locataire_nom: `Locataire ${i}`,
  telephone: "+242 06 612 34 56",
  date_debut: "01/01/2016",
  loyer_mensuel: 100000,
  charges_mensuelles: 10000,
  jour_echeance: (i % 31) + 1,
  mode_paiement: "Espèces",
  statut: "En cours",
});

/** Ten years of monthly receipts of one lease, each paid a few days after its due date. */
function dixAns() {
  const quittances: ValeursFiche[] = [];
  const mouvements: ValeursFiche[] = [];
  for (let m = 0; m < 120; m++) {
    const mois = { annee: 2016 + Math.floor(m / 12), mois: (m % 12) + 1 };
    const [q] = preparerMoisBaux([bail(1)], quittances, mouvements, mois).aCreer;
    quittances.push(q);
    const v = verifierPaiement(
      q,
      {
        montant: m % 7 === 0 ? 60000 : 110000,
        date: String(q.date_echeance),
        mode: "Espèces",
        referenceTransaction: "",
      },
      { id: `p-${m}`, collecteur: "awa", reste: Infinity, devise: "FCFA" },
    );
    if (v.ok) mouvements.push(v.mouvement);
  }
  return { quittances, mouvements };
}

/**
 * The floor of the month's writes: the receipts and journal entries just written, taken out, then written
 * back as they are in one transaction, with no application code and no promise per request.
 */
async function plancherEcriture(): Promise<number> {
  const db = await ouvrirBase();
  const fiches = ((await db.getAll("locations_loyers")) as Fiche[]).filter(
    (f) => f.periode_loyer === "Décembre 2026",
  );
  // The month's entries only: the journal also holds the leases' own.
  const cibles = new Set(fiches.map((f) => `locations_loyers:${f.id}`));
  const entrees = ((await db.getAll(STORE_JOURNAL)) as { id: string; cible: string }[]).filter((e) =>
    cibles.has(e.cible),
  );
  const effacer = db.transaction(["locations_loyers", STORE_JOURNAL], "readwrite");
  for (const f of fiches) void effacer.objectStore("locations_loyers").delete(f.id);
  for (const e of entrees) void effacer.objectStore(STORE_JOURNAL).delete(e.id);
  await effacer.done;
  const debut = performance.now();
  // Bare requests, as the month's own writes go: no promise per request.
  const tx = unwrap(db).transaction(["locations_loyers", STORE_JOURNAL], "readwrite");
  for (const f of fiches) tx.objectStore("locations_loyers").put(f);
  for (const e of entrees) tx.objectStore(STORE_JOURNAL).add(e);
  await new Promise((ok, ko) => {
    tx.oncomplete = ok;
    tx.onabort = () => ko(tx.error);
  });
  return performance.now() - debut;
}

Object.assign(globalThis, {
  bancBaux: {
    /** The landlord's leases, stored in an earlier visit: the month is then prepared on a base made before. */
    async amorcer(n: number) {
      const baux = Array.from({ length: n }, (_, i) => bail(i));
      const r = await cheminEnregistrementLot({
        table: "baux_locataires",
        lignes: baux,
        utilisateur: "proprio",
        modeFormation: false,
      });
      if (!r.ok) throw new Error(r.message);
    },
    async preparer(n: number) {
      const baux = Array.from({ length: n }, (_, i) => bail(i));
      // The base is open, as in the application, where the leases screen has read it already.
      await ouvrirBase();
      const debut = performance.now();
      const quittances = (await lireFiches("locations_loyers")) as Fiche[];
      const mouvements = (await lireFiches("tresorerie_propriete")) as Fiche[];
      const p = preparerMoisBaux(baux, quittances, mouvements, { annee: 2026, mois: 12 });
      const calcul = performance.now() - debut;
      const ctx = {
        config: { table: "locations_loyers" },
        utilisateur: "proprio",
        collaborateur: false,
        modeFormation: false,
        enregistrer,
        enregistrerLot: (table, lignes, journal) =>
          cheminEnregistrementLot({ table, lignes, journal, utilisateur: "proprio", modeFormation: false }),
      } as Pick<ContexteModule, "enregistrer" | "enregistrerLot"> as unknown as ContexteModule;
      const r = await creerQuittancesDuMois(ctx, p);
      const totalMs = performance.now() - debut;
      return { calculMs: calcul, totalMs, creees: r.creees, plancherMs: await plancherEcriture() };
    },
    dessinerFiche() {
      const { quittances, mouvements } = dixAns();
      const hote = document.createElement("div");
      document.body.append(hote);
      const racine = createRoot(hote);
      const ctx = {
        devise: "FCFA",
        references: { locations_loyers: quittances, tresorerie_propriete: mouvements },
      } as unknown as ContexteModule;
      const debut = performance.now();
      flushSync(() => racine.render(createElement(SectionCompteBail, { fiche: bail(1) as Fiche, ctx })));
      const ms = performance.now() - debut;
      const lignes = hote.querySelectorAll("tbody tr").length;
      racine.unmount();
      hote.remove();
      return { ms, lignes };
    },
    async releve() {
      const { quittances, mouvements } = dixAns();
      const index = indexerComptes(quittances.slice(-60), mouvements.slice(-60));
      const compte = compteDuBail("BAI-2026-0001", index, "2026-12-31");
      const mesure = async () => {
        const debut = performance.now();
        const base64 = await produirePdfDepuis((l) =>
          definitionReleve(
            bail(1),
            compte,
            undefined,
            { nomOrganisme: "SCI", devise: "FCFA" },
            "31/12/2026",
            l,
          ),
        );
        return { ms: performance.now() - debut, octets: Math.round((base64.length * 3) / 4) };
      };
      const premier = await mesure();
      const suivant = await mesure();
      return { premier, suivant, lignes: compte.lignes.length };
    },
  },
});
