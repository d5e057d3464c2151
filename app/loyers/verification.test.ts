// Receipts checked end to end: the PDF rasterised by poppler, its QR code decoded by zbarimg (an independent
// reader), then the code and the amount it carries answered by "Vérifier un reçu" from the journal.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { lireEntreesAction, type ValeursFiche } from "../core";
import { produirePdfDepuis } from "../documents";
import { pageVerifiable } from "./documentsLoyer";
import { definitionQuittances } from "./quittance";
import {
  ACTION_RECU_EMIS,
  codeVerification,
  emissionLocale,
  lireTexteQr,
  normaliserCode,
  recusEmis,
  verifierRecu,
} from "./verification";

const dossier = mkdtempSync(join(tmpdir(), "vantro-verif-"));
afterAll(() => process.env.GARDER_PDF || rmSync(dossier, { recursive: true, force: true }));
const outil = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" });

const profil = { nomOrganisme: "SCI Les Palmiers", signataireNom: "Jean Malonga", devise: "FCFA" };
const biens = [{ code_bien: "KLV-2026-002", designation_bien: "Résidence Les Palmiers" }];
const quittance = (v: ValeursFiche): ValeursFiche => ({
  id: "q-101",
  reference_loyer: "LOC-2026-0101",
  code_bien: "KLV-2026-002",
  locataire_nom: "Grâce Mabiala",
  periode_loyer: "Novembre 2026",
  date_echeance: "05/11/2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 110000,
  ...v,
});

const recusDuJournal = async () => recusEmis(await lireEntreesAction(ACTION_RECU_EMIS));

/** The receipt as a PDF; its text (pdftotext) and what zbarimg reads from its first page at 150 dpi. */
async function imprimer(nom: string, f: ValeursFiche) {
  const page = await pageVerifiable(f, biens, profil, emissionLocale("awa"));
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(
    chemin,
    Buffer.from(await produirePdfDepuis((l) => definitionQuittances([page], l)), "base64"),
  );
  outil("pdftoppm", ["-r", "150", "-png", "-f", "1", "-l", "1", chemin, join(dossier, nom)]);
  const image = readdirSync(dossier).find((n) => n.startsWith(`${nom}-`) && n.endsWith(".png"));
  const qr = execFileSync("zbarimg", ["--quiet", "--raw", "-Sbinary", join(dossier, image!)], {
    encoding: "utf8",
  }).replace(/\n$/, "");
  return {
    texte: outil("pdftotext", ["-layout", chemin, "-"]).replace(/\s+/g, " "),
    pages: outil("qpdf", ["--show-npages", chemin]).trim(),
    qr,
  };
}

describe("reçus vérifiables", { timeout: 60_000 }, () => {
  it("le QR code d'une quittance, lu par zbarimg, est confirmé ; un montant changé est refusé", async () => {
    const { texte, pages, qr } = await imprimer("quittance", quittance({}));
    expect(pages).toBe("1");
    const lu = lireTexteQr(qr);
    expect(lu).toMatchObject({ reference: "LOC-2026-0101", montant: 110000 });
    expect(lu!.date).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    expect(texte).toContain(`Code de vérification : ${lu!.code}`);
    expect(texte).toContain(`le ${lu!.date}`);

    const recus = await recusDuJournal();
    const ok = verifierRecu({ code: qr }, recus, "FCFA");
    expect(ok.etat).toBe("authentique");
    expect(ok.message).toBe(
      `Reçu authentique : Quittance de loyer LOC-2026-0101 de Grâce Mabiala, de 110 000 FCFA, émis le ${lu!.date}.`,
    );
    // The code typed by hand, in lower case and without its dash, says the same.
    expect(verifierRecu({ code: lu!.code.replace("-", "").toLowerCase() }, recus, "FCFA").etat).toBe(
      "authentique",
    );

    const falsifie = qr.replace("Montant: 110000", "Montant: 160000");
    const refus = verifierRecu({ code: falsifie }, recus, "FCFA");
    expect(refus.etat).toBe("modifie");
    expect(refus.message).toContain("le montant (160 000 FCFA au lieu de 110 000 FCFA)");
    expect(verifierRecu({ code: lu!.code, montant: "160 000" }, recus, "FCFA").etat).toBe("modifie");
    expect(verifierRecu({ code: lu!.code, montant: "110 000" }, recus, "FCFA").etat).toBe("authentique");
  });

  it("un reçu partiel porte son propre code ; le réimprimer garde le premier ; l'ancien reste vrai pour son montant", async () => {
    const partiel = quittance({ id: "q-102", reference_loyer: "LOC-2026-0102", montant_verse: 65000 });
    const premier = await imprimer("partiel", partiel);
    expect(premier.texte).toContain("REÇU DE PAIEMENT PARTIEL");
    const encore = await imprimer("partiel-bis", partiel);
    expect(encore.qr).toBe(premier.qr);
    const solde = await imprimer("solde", { ...partiel, montant_verse: 110000 });
    expect(solde.qr).not.toBe(premier.qr);

    const recus = await recusDuJournal();
    expect(recus.filter((r) => r.reference === "LOC-2026-0102").map((r) => [r.titre, r.montant])).toEqual([
      ["Reçu de paiement partiel", 65000],
      ["Quittance de loyer", 110000],
    ]);
    expect(verifierRecu({ code: premier.qr }, recus, "FCFA").message).toContain("de 65 000 FCFA");
    expect(verifierRecu({ code: solde.qr }, recus, "FCFA").message).toContain("de 110 000 FCFA");
  });

  it.each([
    ["ABCDE-FGHJK", "inconnu", "Reçu inconnu : aucun reçu émis ici ne porte le code ABCDE-FGHJK."],
    ["abcde fghjk", "inconnu", "ABCDE-FGHJK"],
    ["12345", "invalide", "Code de vérification illisible"],
    ["ABCDE-FGHJU", "invalide", "Code de vérification illisible"],
    ["", "invalide", "Code de vérification illisible"],
  ])("la saisie « %s » : %s", async (code, etat, message) => {
    const issue = verifierRecu({ code }, await recusDuJournal(), "FCFA");
    expect(issue.etat).toBe(etat);
    expect(issue.message).toContain(message);
  });

  it("un montant illisible est dit, sans rien confirmer", async () => {
    const recus = await recusDuJournal();
    const issue = verifierRecu({ code: recus[0].code, montant: "cent mille" }, recus, "FCFA");
    expect(issue).toEqual({
      etat: "invalide",
      message: "Montant illisible : saisissez le montant imprimé sur le reçu.",
    });
  });
});

describe("code de vérification", () => {
  const base = { reference: "LOC-2026-0101", montant: 110000, date: "13/12/2026" };
  const hash = "a".repeat(64);
  it.each([
    ["le montant", hash, { ...base, montant: 110001 }],
    ["la date", hash, { ...base, date: "14/12/2026" }],
    ["la référence", hash, { ...base, reference: "LOC-2026-0102" }],
    ["l'entrée du journal", "b".repeat(64), base],
  ])("change avec %s", (_, h, contenu) => {
    const code = codeVerification(hash, base);
    expect(code).toMatch(/^[0-9A-HJKMNP-TV-Z]{5}-[0-9A-HJKMNP-TV-Z]{5}$/);
    expect(codeVerification(h, contenu)).not.toBe(code);
  });

  it.each([
    ["k7m2p9qxdt", "K7M2P-9QXDT"],
    [" K7M2P - 9QXDT ", "K7M2P-9QXDT"],
    ["O1IL0-00000", "01110-00000"],
    ["K7M2P-9QXD", null],
    ["K7M2P-9QXDU", null],
  ])("« %s » se lit %s", (saisie, attendu) => {
    expect(normaliserCode(saisie)).toBe(attendu);
  });
});
