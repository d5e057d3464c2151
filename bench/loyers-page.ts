// Page side of the rent cycle benchmark: bundled with app/loyers and run in Chromium on a real IndexedDB.
import { lireFiches, moduleParId, type Fiche, type ValeursFiche } from "../app/core";
import { produirePdfDepuis } from "../app/documents/pdf";
import type { ContexteModule } from "../app/modules/extensions";
import { cheminEnregistrement } from "../app/depot/enregistrement";
import { creerQuittances, moisParDefaut, preparerMois } from "../app/loyers/preparation";
import { definitionQuittances, pageQuittance } from "../app/loyers/quittance";

const profil = {
  nomOrganisme: "Mon Entreprise",
  signataireNom: "Jean Malonga",
  devise: "FCFA",
  villeSignature: "Brazzaville",
};
const biens = Array.from({ length: 40 }, (_, i) => ({
  code_bien: `KLV-2026-${String(i).padStart(3, "0")}`,
  designation_bien: `Résidence n° ${i}`,
  adresse_quartier: "Moungali, Brazzaville",
}));

function loyer(i: number, v: ValeursFiche = {}): ValeursFiche {
  return {
    reference_loyer: `QTT-BANC-${String(i).padStart(5, "0")}`,
    date_echeance: `${String((i % 31) + 1).padStart(2, "0")}/${i % 31 === 30 ? "10" : "11"}/2026`,
    code_bien: biens[i % biens.length].code_bien,
    locataire_nom: `Locataire n° ${i}`,
    telephone: "+242 06 612 34 56",
    periode_loyer: "Novembre 2026",
    quantite: 1,
    prix_unitaire: 110000,
    montant_verse: 110000,
    statut: "Payé",
    observations: "",
    ...v,
  };
}

const enregistrer = (table: string, valeurs: ValeursFiche, versionBase?: number) =>
  cheminEnregistrement({ table, valeurs, versionBase, utilisateur: "proprio", modeFormation: false });

Object.assign(globalThis, {
  bancLoyers: {
    /** The previous month's receipts, one per tenancy (not timed). */
    async installer(n: number) {
      for (let i = 0; i < n; i++) await enregistrer("locations_loyers", loyer(i));
      return (await lireFiches("locations_loyers")).length;
    },
    /** Reads the receipts, prepares the next month and saves it through the one save path (journal). */
    async preparer() {
      const debut = performance.now();
      const fiches = (await lireFiches("locations_loyers")) as Fiche[];
      const p = preparerMois(fiches, moisParDefaut(fiches));
      const ctx = { config: moduleParId("module2"), enregistrer } as unknown as ContexteModule;
      const r = await creerQuittances(ctx, p.aCreer);
      return { ms: performance.now() - debut, creees: r.creees, mois: p.libelle };
    },
    async pdf(n: number) {
      const pages = Array.from({ length: n }, (_, i) =>
        pageQuittance({ ...loyer(i), id: `id-${i}` }, biens, profil, "13/12/2026"),
      );
      const debut = performance.now();
      const base64 = await produirePdfDepuis((largeur) => definitionQuittances(pages, largeur));
      return { ms: performance.now() - debut, octets: Math.round((base64.length * 3) / 4) };
    },
  },
});
