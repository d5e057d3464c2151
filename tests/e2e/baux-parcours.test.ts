// A lease in Chromium, from the examples: the lease created through the form, two months prepared from the
// leases, a partial payment, the reminder on the whole amount owed, an advance, the balance on the lease's
// sheet and its statement read back by poppler; the next month is settled by the advance. WhatsApp links
// are caught in the browser: nothing leaves the machine.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre, ouvrirModule } from "./parcours";

const champ = (page: Page, libelle: string) => page.locator("main form").getByLabel(libelle, { exact: true });
const ecran = (page: Page) => page.locator(".ecran-module");

async function allerAuModule(page: Page, nom: string) {
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: nom, exact: true })
    .click();
  await page.getByRole("heading", { name: nom, level: 1 }).waitFor();
}

async function preparer(page: Page, mois: string, libelle: string, attendu: string) {
  await page.getByRole("button", { name: "Préparer les quittances du mois" }).click();
  const dialogue = page.getByRole("dialog", { name: "Préparer les quittances du mois" });
  await dialogue.getByRole("combobox", { name: "Mois à préparer" }).selectOption(mois);
  await expect.poll(() => dialogue.textContent()).toContain(attendu);
  const texte = await dialogue.textContent();
  await dialogue.getByRole("button", { name: "Créer les quittances" }).click();
  await expect
    .poll(() => messageBarre(page).textContent())
    .toMatch(new RegExp(`quittances créées pour ${libelle}\\.$`));
  return texte ?? "";
}

/** The number of the tenant's receipt due on that date. */
async function numeroDu(page: Page, echeance: string): Promise<string> {
  await ecran(page).getByRole("searchbox").fill("Okemba");
  const ligne = ecran(page).getByRole("row", { name: new RegExp(echeance.replace(/\//g, "\\/")) });
  await ligne.waitFor();
  return (await ligne.locator("td").nth(1).textContent())!.trim();
}

async function encaisser(page: Page, numero: string, montant: string, confirmer = "") {
  await page.getByRole("button", { name: `Actions pour ${numero}` }).click();
  await page
    .getByRole("dialog", { name: `Actions — ${numero}` })
    .getByRole("button", { name: "Encaisser" })
    .click();
  const dialogue = page.getByRole("dialog", { name: `Encaisser — ${numero}` });
  await dialogue.getByRole("textbox", { name: "Montant encaissé (FCFA)" }).fill(montant);
  await dialogue.getByRole("textbox", { name: "Réf. transaction Mobile Money (facultatif)" }).fill("MP-0042");
  await dialogue.getByRole("button", { name: "Encaisser" }).click();
  if (confirmer) {
    await expect.poll(() => dialogue.getByRole("alert").textContent()).toContain(confirmer);
    await dialogue.getByRole("button", { name: "Confirmer l'encaissement" }).click();
  }
  await dialogue.waitFor({ state: "detached" });
}

async function ouvrirBail(page: Page) {
  await allerAuModule(page, "Locataires et baux");
  await ecran(page).getByRole("searchbox").fill("Okemba");
  await ecran(page).getByRole("button", { name: "Ouvrir" }).first().click();
  return page.getByRole("region", { name: "Compte du locataire" });
}

describe("locataires et baux", () => {
  const env = environnementNavigateur();

  it("un bail, deux mois préparés, un paiement partiel, la relance, une avance, le solde et le relevé", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    const liens: string[] = [];
    await contexte.route(
      (url) => url.hostname !== "127.0.0.1",
      (route) => {
        liens.push(route.request().url());
        return route.abort();
      },
    );

    await ouvrirModule(page, "Locataires et baux", "Locataires et baux");
    await page.getByRole("button", { name: "Ajouter Bail" }).click();
    await champ(page, "Code bien *").fill("KLV-2026-003");
    await champ(page, "Lot / logement").fill("Boutique 2");
    await champ(page, "Nom locataire *").fill("Clarisse Okemba");
    await champ(page, "Téléphone *").fill("+242 06 444 55 66");
    await champ(page, "Début du bail *").fill("01/11/2026");
    await champ(page, "Loyer mensuel (FCFA) *").fill("100000");
    await champ(page, "Jour d'échéance *").fill("5");
    await page.locator("main form").getByLabel("Statut du bail *").selectOption("En cours");
    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await expect.poll(() => ecran(page).locator(".entete-module p").textContent()).toMatch(/^4 éléments/);

    await allerAuModule(page, "Locations, baux et loyers");
    // The examples' three leases and this one run in both months; the examples' leases already have
    // their November receipts, which are not made twice.
    const novembre = await preparer(
      page,
      "2026-11",
      "Novembre 2026",
      "1 quittances seront créées pour Novembre 2026.",
    );
    expect(novembre).toContain(
      "Clarisse Okemba — KLV-2026-003 (Boutique 2) — 100 000 FCFA — échéance 05/11/2026",
    );
    await preparer(page, "2026-12", "Décembre 2026", "4 quittances seront créées pour Décembre 2026.");

    const numNovembre = await numeroDu(page, "05/11/2026");
    const numDecembre = await numeroDu(page, "05/12/2026");
    expect([numNovembre, numDecembre]).toEqual([
      expect.stringMatching(/^LOC-2026-\d{4}$/),
      expect.stringMatching(/^LOC-2026-\d{4}$/),
    ]);
    await encaisser(page, numNovembre, "60000");
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Encaissement de 60 000 FCFA enregistré (reste 40 000 FCFA).");

    // One line for the tenant, the whole amount owed since the oldest due date.
    let compte = await ouvrirBail(page);
    await expect.poll(() => compte.textContent()).toContain("Solde du compte140 000 FCFA dû ce jour");
    expect(await compte.textContent()).toContain("Plus ancienne échéance impayée05/11/2026");
    const fenetre = contexte.waitForEvent("page");
    await page.getByRole("button", { name: "Relancer" }).click();
    await (await fenetre).close();
    await expect.poll(() => liens.length).toBeGreaterThan(0);
    const relance = new URL(liens[0]);
    expect(relance.pathname).toBe("/242064445566");
    expect(relance.searchParams.get("text")).toContain(
      "présente un solde impayé depuis l'échéance du 05/11/2026 : il reste 140 000 FCFA à payer (cent quarante mille francs CFA).",
    );

    // An advance: more than the lease owes, confirmed; the excess stays as credit.
    await allerAuModule(page, "Locations, baux et loyers");
    await encaisser(page, numDecembre, "240000", "dépasse le reste à payer (140 000 FCFA)");
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Encaissement de 240 000 FCFA enregistré (loyer soldé, avance de 100 000 FCFA sur le bail).");
    await ecran(page).getByRole("searchbox").fill(numNovembre);
    await expect.poll(() => ecran(page).locator("tbody").textContent()).toContain("0 FCFA");

    compte = await ouvrirBail(page);
    await expect.poll(() => compte.textContent()).toContain("Solde du compteAvance de 100 000 FCFA");
    const telechargement = page.waitForEvent("download");
    await page.getByRole("button", { name: "Relevé de compte" }).click();
    const pdf = await telechargement;
    expect(pdf.suggestedFilename()).toMatch(/^Releve-BAI-\d{4}-\d{4}\.pdf$/);
    const texte = execFileSync("pdftotext", ["-layout", (await pdf.path())!, "-"], {
      encoding: "utf8",
    }).replace(/\s+/g, " ");
    for (const attendu of [
      "RELEVÉ DE COMPTE",
      "Clarisse Okemba",
      "Boutique 2",
      `Quittance ${numNovembre} — Novembre 2026`,
      "MP-0042",
      "Totaux 200 000 FCFA 300 000 FCFA 100 000 FCFA (avance)",
      "Aucun montant dû ce jour. Avance en votre faveur : 100 000 FCFA (cent mille francs CFA).",
    ])
      expect(texte).toContain(attendu);

    // The next month's receipt is settled by the advance, numbered in its own year.
    await allerAuModule(page, "Locations, baux et loyers");
    const janvier = await preparer(
      page,
      "2027-01",
      "Janvier 2027",
      "4 quittances seront créées pour Janvier 2027.",
    );
    expect(janvier).toContain(
      "Clarisse Okemba — KLV-2026-003 (Boutique 2) — 100 000 FCFA — échéance 05/01/2027 — réglée par avance : 100 000 FCFA",
    );
    const numJanvier = await numeroDu(page, "05/01/2027");
    expect(numJanvier).toMatch(/^LOC-2027-\d{4}$/);
    await ecran(page).getByRole("searchbox").fill(numJanvier);
    await ecran(page).getByRole("button", { name: "Ouvrir" }).first().click();
    const fiche = page.locator(".fiche-detail");
    await expect.poll(() => fiche.textContent()).toContain("Solde antérieur");
    expect(await fiche.textContent()).toMatch(/Statut loyer\s*Payé/);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
