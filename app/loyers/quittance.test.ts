// Receipts read back by independent tools: poppler's pdftotext and pdffonts, qpdf's structure check.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { moduleParId, type ValeursFiche } from "../core";
import { produirePdf, produirePdfDepuis, requeteDocument } from "../documents";
import { enteteFichePour } from "../modules";
import { installerLoyers } from "./extension";
import { definitionQuittances, nomFichierQuittance, pageQuittance, titreDocumentLoyer } from "./quittance";

const dossier = mkdtempSync(join(tmpdir(), "vantro-quittance-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));
const outil = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" });

const profil = {
  nomOrganisme: "SCI Les Palmiers",
  signataireNom: "Jean Malonga",
  signataireFonction: "Le Bailleur",
  villeSignature: "Brazzaville",
  devise: "FCFA",
};
const biens = [
  {
    code_bien: "KLV-2026-002",
    designation_bien: "Résidence Les Palmiers",
    adresse_quartier: "Moungali, Brazzaville",
  },
];
const NOTE = "Note privée : caution non restituable";
const quittance = (v: ValeursFiche): ValeursFiche => ({
  reference_loyer: "QTT-KLV-101",
  code_bien: "KLV-2026-002",
  locataire_nom: "Grâce Mabiala",
  telephone: "+242 06 612 34 58",
  periode_loyer: "Novembre 2026",
  date_echeance: "05/11/2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 110000,
  statut: "Payé",
  observations: NOTE,
  ...v,
});

async function lire(nom: string, fiches: ValeursFiche[]) {
  const base64 = await produirePdfDepuis((l) =>
    definitionQuittances(
      fiches.map((f) => pageQuittance(f, biens, profil, "13/12/2026")),
      l,
    ),
  );
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(base64, "base64"));
  outil("qpdf", ["--check", chemin]);
  return { chemin, texte: outil("pdftotext", ["-layout", chemin, "-"]).replace(/\s+/g, " ") };
}

describe("quittance et reçu partiel en PDF", { timeout: 60_000 }, () => {
  it("une quittance soldée : titre, locataire, bien, montant en lettres, lieu et date, sans note privée", async () => {
    const f = quittance({});
    expect(titreDocumentLoyer(f)).toBe("Quittance de loyer");
    expect(nomFichierQuittance(f)).toBe("Quittance-QTT-KLV-101.pdf");
    const { chemin, texte } = await lire("quittance.pdf", [f]);
    for (const attendu of [
      "QUITTANCE DE LOYER",
      "Grâce Mabiala",
      "KLV-2026-002 — Résidence Les Palmiers",
      "Moungali, Brazzaville",
      "Novembre 2026",
      "cent dix mille francs CFA",
      "110 000 FCFA",
      "Fait à Brazzaville, le 13/12/2026",
      "Jean Malonga",
    ])
      expect(texte).toContain(attendu);
    expect(texte).not.toContain("Reste à payer");
    expect(texte).not.toContain("Note privée");
    // Every face embedded: a receipt must print the same on any machine.
    const polices = outil("pdffonts", [chemin])
      .split("\n")
      .filter((l) => /Roboto/.test(l));
    expect(polices.join("\n")).toMatch(/Roboto-Regular/);
    for (const l of polices) expect(l).toMatch(/TrueType.*\byes\b/);
  });

  it("un reçu partiel donne le reste ; le PDF du mois met une quittance par page", async () => {
    const partiel = quittance({
      reference_loyer: "QTT-KLV-103",
      locataire_nom: "Rodrigue Nkounkou",
      montant_verse: 65000,
      statut: "Partiel",
    });
    expect(titreDocumentLoyer(partiel)).toBe("Reçu de paiement partiel");
    expect(nomFichierQuittance(partiel)).toBe("Recu-partiel-QTT-KLV-103.pdf");
    expect(titreDocumentLoyer(quittance({ montant_verse: 0, statut: "À encaisser" }))).toBeNull();
    const { texte } = await lire("partiel.pdf", [partiel]);
    for (const attendu of [
      "REÇU DE PAIEMENT PARTIEL",
      "soixante-cinq mille francs CFA",
      "Reste à payer",
      "45 000 FCFA",
    ])
      expect(texte).toContain(attendu);
    expect(texte).not.toContain("Note privée");

    const { chemin } = await lire("mois.pdf", [
      quittance({}),
      quittance({ reference_loyer: "QTT-KLV-102", locataire_nom: "Pharmacie La Confiance" }),
    ]);
    expect(outil("qpdf", ["--show-npages", chemin]).trim()).toBe("2");
    expect(outil("pdftotext", ["-f", "2", "-l", "2", chemin, "-"])).toContain("Pharmacie La Confiance");
  });
});

describe("fiche de suivi d'une location", { timeout: 60_000 }, () => {
  installerLoyers();
  const locations = moduleParId("module2");

  it.each([
    [{}, "Fiche de suivi — quittance QTT-KLV-101"],
    [{ reference_loyer: "", id: "a1b2c3d4e5f6" }, "Fiche de suivi — quittance a1b2c3d4"],
  ])("%# : titre interne et mention, jamais « Quittance de loyer »", async (extra, titre) => {
    const f = quittance(extra);
    const entete = enteteFichePour(locations.id, f);
    expect(entete).toEqual({ titre, mention: "Document interne, ne vaut pas quittance" });
    const requete = {
      ...requeteDocument(locations, [f], entete!.titre, "portrait", "fiche", profil),
      ...entete,
    };
    const chemin = join(dossier, `fiche-suivi-${titre.length}.pdf`);
    writeFileSync(chemin, Buffer.from((await produirePdf(requete)).base64, "base64"));
    const texte = outil("pdftotext", ["-layout", chemin, "-"]).replace(/\s+/g, " ");
    expect(texte).toContain(titre.toUpperCase());
    expect(texte).toContain("Document interne, ne vaut pas quittance");
    expect(texte).not.toContain("QUITTANCE DE LOYER");
  });
});
