// The lease statement read back by independent tools: poppler's pdftotext and qpdf's structure check.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { ValeursFiche } from "../core";
import { produirePdfDepuis } from "../documents";
import { compteDuBail, definitionReleve, indexerComptes, texteSoldeWhatsApp, verifierPaiement } from ".";

const dossier = mkdtempSync(join(tmpdir(), "vantro-releve-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));
const outil = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" });

const profil = { nomOrganisme: "SCI Les Palmiers", signataireNom: "Jean Malonga", devise: "FCFA" };
const bien = {
  code_bien: "KLV-2026-002",
  designation_bien: "Résidence Les Palmiers",
  adresse_quartier: "Moungali",
};
const bail: ValeursFiche = {
  numero_bail: "BAI-2026-0042",
  code_bien: "KLV-2026-002",
  lot: "S3",
  locataire_nom: "Rodrigue Nkounkou",
  telephone: "+242 06 988 40 17",
  date_debut: "01/11/2026",
  statut: "En cours",
};
const quittance = (id: string, periode: string, echeance: string): ValeursFiche => ({
  id,
  numero_bail: "BAI-2026-0042",
  reference_loyer: `LOC-2026-${id}`,
  periode_loyer: periode,
  date_echeance: echeance,
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 0,
  statut: "À encaisser",
});

function paiement(q: ValeursFiche, montant: number, date: string, mode: string, reference = "") {
  const v = verifierPaiement(
    q,
    { montant, date, mode, referenceTransaction: reference },
    { id: `p-${date}`, collecteur: "awa", reste: Infinity, devise: "FCFA" },
  );
  if (!v.ok) throw new Error("refusé");
  return v.mouvement;
}

describe("relevé de compte", { timeout: 60_000 }, () => {
  it("en PDF : bail, locataire, bien et lot, chaque quittance et paiement, solde courant et montant dû en lettres", async () => {
    const quittances = [
      quittance("0001", "Novembre 2026", "05/11/2026"),
      quittance("0002", "Décembre 2026", "05/12/2026"),
    ];
    const mouvements = [
      paiement(quittances[0], 65000, "08/11/2026", "MTN Mobile Money", "MP241108.1532.A77"),
      paiement(quittances[0], 20000, "12/12/2026", "Espèces"),
    ];
    const compte = compteDuBail("BAI-2026-0042", indexerComptes(quittances, mouvements), "2026-12-13");
    expect(compte.duAujourdhui).toBe(135000);
    const base64 = await produirePdfDepuis((l) =>
      definitionReleve(bail, compte, bien, profil, "13/12/2026", l),
    );
    const chemin = join(dossier, "releve.pdf");
    writeFileSync(chemin, Buffer.from(base64, "base64"));
    outil("qpdf", ["--check", chemin]);
    const texte = outil("pdftotext", ["-layout", chemin, "-"]).replace(/\s+/g, " ");
    for (const attendu of [
      "RELEVÉ DE COMPTE",
      "BAI-2026-0042",
      "Rodrigue Nkounkou",
      "KLV-2026-002 — Résidence Les Palmiers, Moungali",
      "S3",
      "05/11/2026 Quittance LOC-2026-0001 — Novembre 2026 — 110 000 FCFA 110 000 FCFA",
      "05/12/2026 Quittance LOC-2026-0002 — Décembre 2026 — 110 000 FCFA 155 000 FCFA",
      "12/12/2026 Paiement — quittance LOC-2026-0001 Espèces 20 000 FCFA 135 000 FCFA",
      "Totaux 220 000 FCFA 85 000 FCFA 135 000 FCFA",
      "Montant dû ce jour : 135 000 FCFA (cent trente-cinq mille francs CFA).",
    ])
      expect(texte).toContain(attendu);
    // A long line wraps inside its cells: its pieces, in their places.
    expect(texte).toMatch(
      /08\/11\/2026 Paiement — quittance LOC-2026-0001 \(réf\. MTN Mobile 65 000 FCFA 45 000 FCFA MP241108\.1532\.A77\) Money/,
    );
  });

  it("en texte WhatsApp : le solde, ou l'avance quand le locataire a trop payé", () => {
    const quittances = [quittance("0001", "Novembre 2026", "05/11/2026")];
    const compte = compteDuBail(
      "BAI-2026-0042",
      indexerComptes(quittances, [paiement(quittances[0], 150000, "02/11/2026", "Espèces")]),
      "2026-11-30",
    );
    const texte = texteSoldeWhatsApp(bail, compte, bien, profil, "30/11/2026");
    expect(texte).toContain(
      "Voici le relevé de votre compte locataire au 30/11/2026 (bail BAI-2026-0042, Résidence Les Palmiers (KLV-2026-002), S3) :",
    );
    expect(texte).toContain(
      "Aucun montant dû ce jour. Avance en votre faveur : 40 000 FCFA (quarante mille francs CFA).",
    );
  });
});
