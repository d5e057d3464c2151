// The end of a lease in Chromium, from the examples: the deposit received and held (on the lease and on the
// dashboard, never as rent), a month left unpaid, then "Clôturer le bail" with the unpaid rent proposed and a
// repair taken from its works record, written once despite a double click, the lease "Terminé" and the
// "Solde de tout compte" read back by poppler; the rent and the repairs kept booked as money in.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre, ouvrirModule } from "./parcours";

const ecran = (page: Page) => page.locator(".ecran-module");

async function allerA(page: Page, nom: string) {
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: nom, exact: true })
    .click();
}

async function ouvrirBail(page: Page) {
  await allerA(page, "Locataires et baux");
  await page.getByRole("heading", { name: "Locataires et baux", level: 1 }).waitFor();
  await ecran(page).getByRole("searchbox").fill("Nkounkou");
  await ecran(page).getByRole("button", { name: "Ouvrir" }).first().click();
  return page.getByRole("region", { name: "Dépôt de garantie" });
}

describe("clôture d'un bail", () => {
  const env = environnementNavigateur();

  it("dépôt encaissé et détenu, impayé proposé, réparation de son dossier, solde de tout compte une seule fois", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    await ouvrirModule(page, "Locataires et baux", "Locataires et baux");

    // The deposit received, as the lease foresees it.
    let depot = await ouvrirBail(page);
    await expect.poll(() => depot.textContent()).toContain("Dépôt de garantie détenu0 FCFA");
    await page.getByRole("button", { name: "Encaisser le dépôt de garantie" }).click();
    const dialogueDepot = page.getByRole("dialog", { name: "Encaisser le dépôt de garantie — BAI-KLV-503" });
    expect(await dialogueDepot.getByRole("textbox", { name: "Montant reçu (FCFA)" }).inputValue()).toBe(
      "200 000",
    );
    await dialogueDepot.getByRole("textbox", { name: "Date de réception" }).fill("15/08/2025");
    await dialogueDepot.getByRole("button", { name: "Encaisser le dépôt" }).click();
    await dialogueDepot.waitFor({ state: "detached" });
    await expect
      .poll(() => messageBarre(page).textContent())
      .toContain("Dépôt de garantie de 200 000 FCFA enregistré");
    await expect.poll(() => depot.textContent()).toContain("Dépôt de garantie détenu200 000 FCFA");

    // Held on the dashboard, never rent.
    await allerA(page, "Accueil");
    const detenus = page.getByRole("region", { name: "Dépôts de garantie détenus" });
    await expect.poll(() => detenus.textContent()).toContain("200 000 FCFA");

    // December prepared and left unpaid, after the 45 000 still owed on November.
    await allerA(page, "Locations, baux et loyers");
    await page.getByRole("heading", { name: "Locations, baux et loyers", level: 1 }).waitFor();
    await page.getByRole("button", { name: "Préparer les quittances du mois" }).click();
    const preparation = page.getByRole("dialog", { name: "Préparer les quittances du mois" });
    await preparation.getByRole("combobox", { name: "Mois à préparer" }).selectOption("2026-12");
    await expect.poll(() => preparation.textContent()).toContain("Rodrigue Nkounkou");
    await preparation.getByRole("button", { name: "Créer les quittances" }).click();
    await expect
      .poll(() => messageBarre(page).textContent())
      .toMatch(/quittances créées pour Décembre 2026\.$/);

    depot = await ouvrirBail(page);
    await page.getByRole("button", { name: "Clôturer le bail" }).click();
    const cloture = page.getByRole("dialog", { name: "Clôturer le bail — BAI-KLV-503" });
    await cloture.getByRole("textbox", { name: "Date de sortie" }).fill("31/12/2026");
    await expect.poll(() => cloture.textContent()).toContain("Dépôt de garantie détenu : 200 000 FCFA");
    const loyers = cloture.getByRole("group", { name: "Retenue 1" });
    await expect
      .poll(() => loyers.getByRole("textbox", { name: "Libellé" }).inputValue())
      .toBe("Loyers impayés");
    expect(await loyers.getByRole("textbox", { name: "Montant (FCFA)" }).inputValue()).toBe("155 000");
    await cloture.getByRole("button", { name: "Ajouter des réparations" }).click();
    const reparation = cloture.getByRole("group", { name: "Retenue 2" });
    await reparation.getByRole("combobox", { name: "Dossier travaux" }).selectOption("TRV-KLV-201");
    expect(await reparation.getByRole("textbox", { name: "Montant (FCFA)" }).inputValue()).toBe("90 000");
    await reparation.getByRole("textbox", { name: "Montant (FCFA)" }).fill("30000");
    await expect
      .poll(() => cloture.textContent())
      .toContain("Montant à restituer au locataire : 15 000 FCFA");
    await cloture.getByRole("button", { name: "Clôturer le bail" }).dblclick();
    await expect
      .poll(() => cloture.getByRole("status").textContent())
      .toBe("Bail BAI-KLV-503 clôturé le 31/12/2026. Montant à restituer au locataire : 15 000 FCFA.");

    const telechargement = page.waitForEvent("download");
    await cloture.getByRole("button", { name: "Solde de tout compte" }).click();
    const pdf = await telechargement;
    expect(pdf.suggestedFilename()).toBe("Solde-tout-compte-BAI-KLV-503.pdf");
    const texte = execFileSync("pdftotext", ["-layout", (await pdf.path())!, "-"], {
      encoding: "utf8",
    }).replace(/\s+/g, " ");
    for (const attendu of [
      "SOLDE DE TOUT COMPTE",
      "BAI-KLV-503 — du 15/08/2025 au 31/12/2026",
      "Rodrigue Nkounkou",
      "Dépôt de garantie détenu 200 000 FCFA",
      "Retenue : Loyers impayés − 155 000 FCFA",
      "(travaux TRV-KLV-201) − 30 000 FCFA",
      "Montant à restituer au locataire : 15 000 FCFA (quinze mille francs CFA).",
      "Le bailleur Le locataire",
    ])
      expect(texte).toContain(attendu);
    await cloture.getByRole("button", { name: "Fermer" }).click();

    // The lease is over: nothing held, no second closing, one settlement in the treasury.
    await expect.poll(() => depot.textContent()).toContain("Dépôt de garantie détenu0 FCFA");
    expect(await depot.textContent()).toContain("Montant à restituer au locataire : 15 000 FCFA");
    await expect.poll(() => page.locator(".fiche-detail").textContent()).toMatch(/Statut du bail\s*Terminé/);
    expect(await page.getByRole("button", { name: "Clôturer le bail" }).count()).toBe(0);
    await allerA(page, "Trésorerie et rentabilité immobilière");
    await page.getByRole("heading", { name: "Trésorerie et rentabilité immobilière", level: 1 }).waitFor();
    await ecran(page).getByRole("searchbox").fill("Solde de tout compte");
    // The deposit given back (out), the unpaid rent and the repairs kept from it (in), each once.
    await expect.poll(() => ecran(page).locator("tbody tr").count()).toBe(3);
    const lignes = (await ecran(page).locator("tbody tr").allTextContents()).join(" | ");
    expect(lignes).toMatch(/Sortie.*Solde de tout compte/);
    expect(lignes).toContain("Loyers impayés retenus sur le dépôt de garantie");
    expect(lignes).toMatch(/Entrée.*Travaux & Réparations.*Réparations retenues sur le dépôt de garantie/);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
