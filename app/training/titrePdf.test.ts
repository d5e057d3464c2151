// The title PDFs read back by independent tools (qpdf, poppler), as the other documents are.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { moduleParId } from "../core";
import { produirePdfDepuis } from "../documents";
import { documentTitre } from "./titrePdf";
import { nomFichierTitre, titreCertificat, titreDiplome, type TitreOfficiel } from "./titres";

const dossier = mkdtempSync(join(tmpdir(), "vantro-titre-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const outil = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" });
// pdftotext breaks long centred lines where it likes: compare with the spacing flattened.
const aplatir = (t: string) => t.replace(/\s+/g, " ");

const certificat = titreCertificat(moduleParId("module2"), "Clarisse Ngoma-Bayonne", {
  id: "Clarisse Ngoma-Bayonne::module2",
  apprenant_id: "Clarisse Ngoma-Bayonne",
  module_id: "module2",
  etat: "reussi",
  note: 16,
  date_reussite: "03/11/2026",
  date_delivrance: "03/11/2026",
  reference: "CERT-KLV-MODULE2-4821",
});
const diplome = titreDiplome("Clarisse Ngoma-Bayonne", new Date(2026, 10, 4, 10, 0, 0, 317));

const cas: { nom: string; titre: TitreOfficiel; intitule: string; declaration: string; fichier: string }[] = [
  {
    nom: "certificat",
    titre: certificat,
    intitule: "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE",
    declaration:
      "VANTRO certifie que Clarisse Ngoma-Bayonne a réussi avec succès le module « Locations, baux et loyers » de la formation officielle à l'utilisation de VANTRO Logivo Pro, avec la note vérifiée de 16/20 (seuil requis : 14/20).",
    fichier: "Certificat-VANTRO-CERT-KLV-MODULE2-4821.pdf",
  },
  {
    nom: "diplôme",
    titre: diplome,
    intitule: "DIPLÔME OFFICIEL VANTRO DE FIN DE FORMATION",
    declaration:
      "VANTRO certifie que Clarisse Ngoma-Bayonne a complété et réussi avec succès l'ensemble des 6 modules de la formation officielle à l'utilisation de l'application métier VANTRO Logivo Pro (v1.0.1).",
    fichier: "Diplome-VANTRO-DIPL-KLV-0317.pdf",
  },
];

describe("titres PDF relus par des outils indépendants", { timeout: 60_000 }, () => {
  it.each(cas)("$nom : fichier valide, Roboto embarqué, textes attendus sur une page", async (c) => {
    expect(nomFichierTitre(c.titre)).toBe(c.fichier);
    const chemin = join(dossier, c.fichier);
    writeFileSync(chemin, Buffer.from(await produirePdfDepuis(() => documentTitre(c.titre)), "base64"));
    expect(outil("qpdf", ["--check", chemin])).toMatch(/No syntax or stream encoding errors/);
    const polices = outil("pdffonts", [chemin]).split("\n").slice(2).filter(Boolean);
    // Only embedded Roboto faces: the vector logo, signature and stamp bring no font of their own.
    expect(polices.length).toBeGreaterThan(0);
    for (const ligne of polices) expect(ligne).toMatch(/Roboto.*TrueType.*\byes\b/);
    expect(outil("pdfinfo", [chemin])).toMatch(
      /Pages:\s+1\b[\s\S]*Page size:\s+595\.28 x 841\.89 pts \(A4\)/,
    );
    const texte = aplatir(outil("pdftotext", ["-layout", chemin, "-"]));
    expect(texte).toContain(c.intitule);
    expect(texte).toContain("Décerné à");
    expect(texte).toContain("Clarisse Ngoma-Bayonne");
    expect(texte).toContain(c.declaration);
    expect(texte).toContain(`Réf. : ${c.titre.reference}`);
    expect(texte).toContain(`Réf. ${c.titre.reference} · Page 1 / 1`);
    expect(texte).toContain(`Fait à Brazzaville, le ${c.titre.dateDelivrance}`);
  });
});
