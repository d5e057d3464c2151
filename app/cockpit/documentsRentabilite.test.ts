import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { catalogue } from "../core";
import { lireLigneCsv, produirePdf } from "../documents";
import { csvRentabilite, requeteRentabilite } from "./documentsRentabilite";
import { rentabiliteParBien } from "./regles";

const [biens, loyers, travaux] = catalogue.map((m) => m.table);
const tables = {
  [biens]: [
    { code_bien: "B1", designation_bien: "Villa; bord de mer", valeur_stock: 1_000_000 },
    { code_bien: "B2", designation_bien: "Studio", valeur_stock: "" },
  ],
  [loyers]: [
    { code_bien: "B1", date_echeance: "05/01/2026", montant_verse: 120_000, statut: "Payé" },
    { code_bien: "B2", date_echeance: "05/02/2026", montant_verse: 80_000, statut: "Payé" },
  ],
  [travaux]: [{ code_bien: "B1", date_intervention: "10/03/2026", montant_verse: 20_000 }],
};

describe("documents du rapport de rentabilité", () => {
  const rapport = rentabiliteParBien(tables, 2026);

  it("PDF : une ligne par bien, totaux en dernière ligne, A4 paysage sans signature", () => {
    const req = requeteRentabilite(rapport, { devise: "FCFA", nomOrganisme: "Patrimoine Awa" });
    expect(req.titre).toBe("Rentabilité par bien — 2026");
    expect([req.orientation, req.signable, req.entetes.length, req.largeursColonnes?.length]).toEqual([
      "landscape",
      false,
      9,
      9,
    ]);
    expect(req.lignes).toEqual([
      [
        "B1",
        "Villa; bord de mer",
        "120 000 FCFA",
        "20 000 FCFA",
        "0 FCFA",
        "0 FCFA",
        "100 000 FCFA",
        "1 000 000 FCFA",
        "10,00 %",
      ],
      ["B2", "Studio", "80 000 FCFA", "0 FCFA", "0 FCFA", "0 FCFA", "80 000 FCFA", "0 FCFA", "—"],
    ]);
    expect(req.ligneTotaux).toEqual([
      "TOTAL (2)",
      "",
      "200 000 FCFA",
      "20 000 FCFA",
      "0 FCFA",
      "0 FCFA",
      "180 000 FCFA",
      "1 000 000 FCFA",
      "18,00 %",
    ]);
  });

  it("CSV : nombres bruts, rendement vide sans valeur, cellules à « ; » entre guillemets", () => {
    const texte = csvRentabilite(rapport);
    expect(texte.startsWith("\uFEFFCode bien;Nom du bien;")).toBe(true);
    const lignes = texte
      .slice(1)
      .split("\r\n")
      .map((l) => lireLigneCsv(l, ";"));
    expect(lignes.slice(1)).toEqual([
      ["B1", "Villa; bord de mer", "120000", "20000", "0", "0", "100000", "1000000", "10"],
      ["B2", "Studio", "80000", "0", "0", "0", "80000", "0", ""],
      ["TOTAL (2)", "", "200000", "20000", "0", "0", "180000", "1000000", "18"],
    ]);
  });

  it("CSV : rendement à virgule décimale, montants en entiers bruts", () => {
    const r = rentabiliteParBien(
      {
        [biens]: [{ code_bien: "B3", designation_bien: "Duplex", valeur_stock: 1_000_000 }],
        [loyers]: [{ code_bien: "B3", date_echeance: "05/01/2026", montant_verse: 22_500, statut: "Payé" }],
      },
      2026,
    );
    const [, ligne] = csvRentabilite(r).split("\r\n");
    expect(lireLigneCsv(ligne, ";")).toEqual([
      "B3",
      "Duplex",
      "22500",
      "0",
      "0",
      "0",
      "22500",
      "1000000",
      "2,25",
    ]);
  });

  it(
    "PDF lu par pdftotext : les dépôts de garantie détenus à part, jamais dans les loyers",
    { timeout: 60_000 },
    async () => {
      const tresorerie = catalogue[4].table;
      const avecDepots = {
        ...tables,
        [tresorerie]: [
          {
            code_bien: "B1",
            date_mvt: "01/02/2026",
            type_mouvement: "Entrée",
            categorie_flux: "Caution reçue",
            montant_mvt: 240_000,
            statut: "Encaissé",
          },
          {
            code_bien: "B1",
            date_mvt: "30/06/2026",
            type_mouvement: "Sortie",
            categorie_flux: "Caution reçue",
            montant_mvt: 40_000,
            statut: "Payé",
          },
          {
            code_bien: "B2",
            date_mvt: "03/01/2027",
            type_mouvement: "Entrée",
            categorie_flux: "Caution reçue",
            montant_mvt: 90_000,
            statut: "Encaissé",
          },
        ],
      };
      const r = rentabiliteParBien(avecDepots, 2026);
      expect(r.totaux.loyers).toBe(200_000);
      const { base64 } = await produirePdf(requeteRentabilite(r, { devise: "FCFA" }));
      const dossier = mkdtempSync(join(tmpdir(), "vantro-rentabilite-"));
      try {
        const chemin = join(dossier, "rentabilite.pdf");
        writeFileSync(chemin, Buffer.from(base64, "base64"));
        const texte = execFileSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" }).replace(
          /\s+/g,
          " ",
        );
        expect(texte).toContain(
          "Dépôts de garantie détenus au 31/12/2026 : 200 000 FCFA — dus aux locataires, ni loyer ni revenu, hors de ce tableau.",
        );
        expect(texte).toContain("TOTAL (2) 200 000 FCFA");
      } finally {
        rmSync(dossier, { recursive: true, force: true });
      }
    },
  );

  it("sans aucun bien : pas de ligne de totaux dans le PDF", () => {
    expect(requeteRentabilite(rentabiliteParBien({}, 2026), {}).ligneTotaux).toBeUndefined();
  });
});
