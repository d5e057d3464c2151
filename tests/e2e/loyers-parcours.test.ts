// The monthly rent cycle in Chromium, from the examples: the next month prepared, one full and one partial
// payment, both receipts saved (downloads read back by poppler), the late tenant reminded on WhatsApp (the
// link is caught in the browser: nothing leaves the machine).
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { Download, Page } from "playwright-core";
import {
  demarrerAvecExemples,
  encaisser,
  environnementNavigateur,
  messageBarre,
  ouvrirModule,
  quittanceAEncaisser,
} from "./parcours";

/** What zbarimg reads from the first page of a downloaded receipt, rasterised by pdftoppm. */
async function qrDuPdf(telechargement: Download): Promise<string> {
  const chemin = (await telechargement.path())!;
  execFileSync("pdftoppm", ["-r", "150", "-png", "-singlefile", chemin, `${chemin}-page`]);
  return execFileSync("zbarimg", ["--quiet", "--raw", "-Sbinary", `${chemin}-page.png`], {
    encoding: "utf8",
  }).trim();
}

const textePdf = async (telechargement: Download) =>
  execFileSync("pdftotext", ["-layout", (await telechargement.path())!, "-"], { encoding: "utf8" }).replace(
    /\s+/g,
    " ",
  );

async function enregistrerDocument(page: Page, numero: string, nom: string): Promise<Download> {
  const ecran = page.locator(".ecran-module");
  await ecran.getByRole("combobox", { name: "Filtrer par statut" }).selectOption("TOUS");
  await ecran.getByRole("searchbox").fill(numero);
  await ecran.getByRole("button", { name: "Ouvrir" }).first().click();
  await page.getByRole("heading", { name: `Fiche Quittance loyer — ${numero}` }).waitFor();
  const telechargement = page.waitForEvent("download");
  await page.getByRole("button", { name: nom }).click();
  const pdf = await telechargement;
  await page.getByRole("button", { name: "Retour à la liste" }).click();
  return pdf;
}

describe("cycle mensuel des loyers", () => {
  const env = environnementNavigateur();

  it("prépare le mois, encaisse, enregistre les quittances et relance le locataire en retard", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    const liens: string[] = [];
    await contexte.route(
      (url) => url.hostname !== "127.0.0.1",
      (route) => {
        liens.push(route.request().url());
        return route.abort();
      },
    );
    await ouvrirModule(page, "Locations", "Locations, baux et loyers");

    await page.getByRole("button", { name: "Préparer les quittances du mois" }).click();
    const preparation = page.getByRole("dialog", { name: "Préparer les quittances du mois" });
    await expect
      .poll(() => preparation.textContent())
      .toContain("3 quittances seront créées pour Décembre 2026.");
    await preparation.getByRole("button", { name: "Créer les quittances" }).click();
    await expect.poll(() => messageBarre(page).textContent()).toBe("3 quittances créées pour Décembre 2026.");

    const complete = await quittanceAEncaisser(page, "Pharmacie");
    await encaisser(page, complete);
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Encaissement de 160 000 FCFA enregistré (loyer soldé).");
    // A tenant who owes nothing from before: the payment goes to this month's receipt alone.
    const partielle = await quittanceAEncaisser(page, "Mabiala");
    await encaisser(page, partielle, "60000");
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Encaissement de 60 000 FCFA enregistré (reste 50 000 FCFA).");

    const quittance = await enregistrerDocument(page, complete, "Quittance de loyer");
    expect(quittance.suggestedFilename()).toBe(`Quittance-${complete}.pdf`);
    const texteQuittance = await textePdf(quittance);
    for (const attendu of [
      "QUITTANCE DE LOYER",
      "Pharmacie La Confiance",
      "Décembre 2026",
      "cent soixante mille francs CFA",
    ])
      expect(texteQuittance).toContain(attendu);
    const recu = await enregistrerDocument(page, partielle, "Reçu de paiement partiel");
    expect(recu.suggestedFilename()).toBe(`Recu-partiel-${partielle}.pdf`);
    const texteRecu = await textePdf(recu);
    for (const attendu of [
      "REÇU DE PAIEMENT PARTIEL",
      "soixante mille francs CFA",
      "Reste à payer",
      "50 000 FCFA",
    ])
      expect(texteRecu).toContain(attendu);

    // The partial receipt's QR code, read from the paper, is vouched for here; the same code with a
    // larger amount is refused.
    const qr = await qrDuPdf(recu);
    const code = /Code: (\S+)/.exec(qr)![1];
    expect(qr).toContain("Montant: 60000");
    expect(texteRecu).toContain(`Code de vérification : ${code}`);
    await page.getByRole("button", { name: "Vérifier un reçu" }).click();
    const verification = page.getByRole("dialog", { name: "Vérifier un reçu" });
    await verification.getByRole("textbox", { name: "Code de vérification" }).fill(code.toLowerCase());
    await verification.getByRole("button", { name: "Vérifier" }).click();
    await expect
      .poll(() => verification.getByRole("status").textContent())
      .toMatch(
        new RegExp(
          `^Reçu authentique : Reçu de paiement partiel ${partielle} de Grâce Mabiala, de 60 000 FCFA, émis le \\d{2}/\\d{2}/\\d{4}\\.$`,
        ),
      );
    await verification
      .getByRole("textbox", { name: "Montant indiqué sur le reçu (facultatif)" })
      .fill("110000");
    await verification.getByRole("button", { name: "Vérifier" }).click();
    await expect
      .poll(() => verification.getByRole("alert").textContent())
      .toContain("le montant (110 000 FCFA au lieu de 60 000 FCFA) : il a été modifié.");
    await verification.getByRole("textbox", { name: "Code de vérification" }).fill("ABCDE-FGHJK");
    await verification.getByRole("button", { name: "Vérifier" }).click();
    await expect
      .poll(() => verification.getByRole("alert").textContent())
      .toContain("Reçu inconnu : aucun reçu émis ici ne porte le code ABCDE-FGHJK.");
    await verification.getByRole("button", { name: "Annuler" }).click();

    // The example left unpaid in November is late: its reminder asks for the lease's whole account, the
    // 45 000 of November and December's rent.
    const ecran = page.locator(".ecran-module");
    await ecran.getByRole("searchbox").fill("QTT-KLV-103");
    await ecran.getByRole("button", { name: "Ouvrir" }).first().click();
    // The sheet names the property beside its code.
    await expect
      .poll(() => page.locator(".fiche-detail").textContent())
      .toContain("KLV-2026-002 — Résidence Les Palmiers (4 studios)");
    const fenetre = contexte.waitForEvent("page");
    await page.getByRole("button", { name: "Relancer" }).click();
    const popup = await fenetre;
    await expect.poll(() => liens.length).toBeGreaterThan(0);
    await popup.close();
    const url = new URL(liens[0]);
    expect(url.pathname).toBe("/242069884017");
    expect(url.searchParams.get("text")).toContain(
      "impayé depuis l'échéance du 05/11/2026 : il reste 155 000 FCFA à payer",
    );
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Relance WhatsApp ouverte pour Rodrigue Nkounkou.");
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
