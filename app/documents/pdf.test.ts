// The PDF files are read back by independent tools (qpdf, poppler, Python's csv is in csv.test.ts).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { moduleParId } from "../core";
import { produirePdf } from "./pdf";
import { preferencesParDefaut } from "./preferencesTableau";
import { requeteDocument, requeteFicheVierge } from "./requete";

const dossier = mkdtempSync(join(tmpdir(), "vantro-pdf-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const outil = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" });

async function ecrirePdf(nom: string, req: Parameters<typeof produirePdf>[0]): Promise<string> {
  const { base64 } = await produirePdf(req);
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(base64, "base64"));
  return chemin;
}

const locations = moduleParId("module2");
const profil = {
  nomOrganisme: "Mon Entreprise",
  mentionsDroite: "République du Congo\nDevise : FCFA (XAF)",
  villeSignature: "Brazzaville",
  signataireFonction: "Le Gérant",
  devise: "FCFA",
};
const fiches = [
  {
    id: "a1",
    reference_loyer: "QTT-KLV-101",
    date_echeance: "05/11/2026",
    locataire_nom: "Grâce Mabiala",
    montant_total: 110000,
    reste_a_payer: 0,
  },
  {
    id: "a2",
    reference_loyer: "QTT-KLV-103",
    date_echeance: "05/11/2026",
    locataire_nom: "<b>Rodrigue</b>",
    montant_total: 110000,
    reste_a_payer: 45000,
  },
];

describe("fichiers PDF relus par des outils indépendants", { timeout: 60_000 }, () => {
  it("un état de liste est valide, embarque Roboto et contient titre, lignes, totaux et pied", async () => {
    const req = requeteDocument(
      locations,
      fiches,
      "État — Locations, baux et loyers",
      "landscape",
      "liste",
      profil,
      preferencesParDefaut(),
    );
    const chemin = await ecrirePdf("etat.pdf", req);
    expect(outil("qpdf", ["--check", chemin])).toMatch(/No syntax or stream encoding errors/);
    const polices = outil("pdffonts", [chemin]);
    expect(polices).toMatch(/Roboto-Regular/);
    expect(polices).toMatch(/Roboto-Medium/);
    expect(polices).toMatch(/TrueType/);
    const lignesPolices = polices.split("\n").filter((l) => /Roboto/.test(l));
    expect(lignesPolices.every((l) => /\byes\b/.test(l))).toBe(true);
    const texte = outil("pdftotext", ["-layout", chemin, "-"]);
    expect(texte).toContain("ÉTAT — LOCATIONS, BAUX ET LOYERS");
    expect(texte).toContain("QTT-KLV-103");
    expect(texte).toContain("<b>Rodrigue</b>");
    expect(texte).toMatch(/TOTAL \(2\).*220 000 FCFA.*45 000 FCFA/);
    expect(texte).toContain("A4 Paysage · Page 1 sur 1");
    expect(texte).toContain("Fait à Brazzaville");
    expect(outil("pdfinfo", [chemin])).toMatch(/Page size:\s+841\.89 x 595\.28 pts \(A4\)/);
  });

  it("une longue liste s'étend sur plusieurs pages numérotées", async () => {
    const beaucoup = Array.from({ length: 120 }, (_, i) => ({
      ...fiches[0],
      id: `f${i}`,
      reference_loyer: `Q-${i}`,
    }));
    const req = requeteDocument(
      locations,
      beaucoup,
      "État",
      "portrait",
      "liste",
      profil,
      preferencesParDefaut(),
    );
    const chemin = await ecrirePdf("long.pdf", req);
    const pages = Number(/Pages:\s+(\d+)/.exec(outil("pdfinfo", [chemin]))![1]);
    expect(pages).toBeGreaterThan(1);
    const texte = outil("pdftotext", ["-layout", chemin, "-"]);
    expect(texte).toContain(`A4 Portrait · Page ${pages} sur ${pages}`);
    expect(texte.split("N° quittance").length - 1).toBe(pages);
  });

  it.each([
    ["fiche", "portrait", "observations"],
    ["liste", "landscape", "locataire_nom"],
  ] as const)(
    "un mot de 200 000 caractères (%s) se coupe dans sa colonne sans rien perdre",
    async (type, o, cle) => {
      const mot = "Abcdéfghij".repeat(20_000);
      const req = requeteDocument(
        locations,
        [{ ...fiches[0], [cle]: mot }, fiches[1]],
        "Mot long",
        o,
        type,
        profil,
        preferencesParDefaut(),
      );
      const chemin = await ecrirePdf(`mot-long-${type}.pdf`, req);
      expect(outil("qpdf", ["--check", chemin])).toMatch(/No syntax or stream encoding errors/);
      // The break marks draw nothing: the word's lines, in order, give the word back whole.
      const morceaux = outil("pdftotext", [chemin, "-"])
        .split(/\s+/)
        .map((l) => l.replace(/\u200b/g, ""))
        .filter((l) => /^[Abcdéfghij]+$/.test(l));
      expect(morceaux.length).toBeGreaterThan(100);
      expect(morceaux.join("")).toBe(mot);
    },
  );

  it("une fiche vierge en italique et gras reste valide", async () => {
    const chemin = await ecrirePdf("vierge.pdf", requeteFicheVierge(locations, profil, "portrait"));
    expect(outil("qpdf", ["--check", chemin])).toMatch(/No syntax or stream encoding errors/);
    expect(outil("pdftotext", ["-layout", chemin, "-"])).toContain(
      "FICHE DE SAISIE VIERGE — LOCATIONS, BAUX ET LOYERS",
    );
  });
});
