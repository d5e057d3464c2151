// Page side of the documents benchmark: bundled with app/documents and run in Chromium.
import { moduleParId, type ValeursFiche } from "../app/core";
import { exporterCsv } from "../app/documents/csv";
import { produirePdf } from "../app/documents/pdf";
import { preferencesParDefaut } from "../app/documents/preferencesTableau";
import { requeteDocument } from "../app/documents/requete";

const locations = moduleParId("module2");
const profil = { nomOrganisme: "Mon Entreprise", devise: "FCFA", villeSignature: "Brazzaville" };

function loyers(n: number): ValeursFiche[] {
  return Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    reference_loyer: `QTT-BANC-${String(i).padStart(5, "0")}`,
    date_echeance: `${String((i % 28) + 1).padStart(2, "0")}/11/2026`,
    code_bien: `KLV-2026-${String(i % 40).padStart(3, "0")}`,
    locataire_nom: `Locataire n° ${i}`,
    telephone: "+242 06 612 34 56",
    periode_loyer: "Novembre 2026",
    quantite: 1 + (i % 3),
    prix_unitaire: 110000,
    montant_total: 110000 * (1 + (i % 3)),
    montant_verse: 65000,
    reste_a_payer: 110000 * (1 + (i % 3)) - 65000,
    statut: i % 2 ? "Payé" : "Partiel",
    observations: i % 5 ? "" : "Caution versée; état des lieux signé",
    est_exemple: false,
  }));
}

Object.assign(globalThis, {
  bancDocuments: {
    async pdf(n: number) {
      const req = requeteDocument(
        locations,
        loyers(n),
        `État — ${locations.nom}`,
        "landscape",
        "liste",
        profil,
        preferencesParDefaut(),
      );
      const debut = performance.now();
      const r = await produirePdf(req);
      return { ms: performance.now() - debut, octets: Math.round((r.base64.length * 3) / 4) };
    },
    async motLong(n: number) {
      const fiche = { ...loyers(1)[0], observations: "Abcdéfghij".repeat(n / 10) };
      const req = requeteDocument(locations, [fiche], locations.objetCentral, "portrait", "fiche", profil);
      const debut = performance.now();
      const r = await produirePdf(req);
      return { ms: performance.now() - debut, octets: Math.round((r.base64.length * 3) / 4) };
    },
    async csv(n: number) {
      const fiches = loyers(n);
      const debut = performance.now();
      const r = await exporterCsv(locations, fiches);
      return { ms: performance.now() - debut, message: r?.message ?? "" };
    },
  },
});
