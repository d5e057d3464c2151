// A rent revision in Chromium, from the examples: a clause typed on a lease, the revision among the
// dashboard's deadlines, opened from there, applied, and the tenant's letter read back by poppler.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre, ouvrirModule } from "./parcours";

const champ = (page: Page, libelle: string) => page.locator("main form").getByLabel(libelle, { exact: true });
const ecran = (page: Page) => page.locator(".ecran-module");

/** "JJ/MM/AAAA" of today plus `jours`, in local time as the application reads it. */
function dansJours(jours: number): string {
  const d = new Date();
  d.setDate(d.getDate() + jours);
  const deux = (n: number) => String(n).padStart(2, "0");
  return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
}

describe("révision du loyer", () => {
  const env = environnementNavigateur();

  it("une clause sur le bail, la révision dans les échéances, appliquée, et son avis", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    const date = dansJours(20);
    await ouvrirModule(page, "Locataires et baux", "Locataires et baux");
    await ecran(page).getByRole("searchbox").fill("Mabiala");
    await ecran(page).getByRole("button", { name: "Modifier" }).click();
    await champ(page, "Révision du loyer").selectOption("Nouveau montant à une date");
    await champ(page, "Date de révision").fill(date);
    await champ(page, "Nouveau loyer (FCFA)").fill("120000");
    await page.getByRole("button", { name: "Mettre à jour" }).click();
    await expect.poll(() => messageBarre(page).textContent()).toBe("Modifications enregistrées.");

    // Among the dashboard's deadlines, one click from the lease.
    await page
      .getByRole("navigation", { name: "Navigation principale" })
      .getByRole("button", { name: "Accueil", exact: true })
      .click();
    const echeances = page.getByRole("region", { name: "Prochaines échéances (30 jours)" });
    // Grouped under their own heading within the deadlines.
    const ligne = echeances
      .getByRole("region", { name: "Révisions à venir" })
      .getByRole("button", { name: /Révision du loyer — Grâce Mabiala/ });
    await expect.poll(() => ligne.textContent()).toContain("Nouveau loyer 120 000 FCFA");
    expect(await ligne.textContent()).toContain(`Révision au ${date}, dans 20 jours`);
    await ligne.click();

    await page.getByRole("button", { name: "Appliquer la révision" }).click();
    const dialogue = page.getByRole("dialog", { name: "Appliquer la révision — BAI-KLV-501" });
    expect(await dialogue.getByRole("textbox", { name: "Date d'effet" }).inputValue()).toBe(date);
    expect(await dialogue.getByRole("textbox", { name: "Nouveau loyer mensuel (FCFA)" }).inputValue()).toBe(
      "120 000",
    );
    await dialogue.getByRole("button", { name: "Appliquer la révision" }).click();
    await expect
      .poll(() => dialogue.getByRole("status").textContent())
      .toBe(`Loyer révisé : 120 000 FCFA à compter du ${date}.`);
    const telechargement = page.waitForEvent("download");
    await dialogue.getByRole("button", { name: "Avis de révision du loyer" }).click();
    const pdf = await telechargement;
    expect(pdf.suggestedFilename()).toBe("Avis-revision-BAI-KLV-501.pdf");
    const texte = execFileSync("pdftotext", ["-layout", (await pdf.path())!, "-"], {
      encoding: "utf8",
    }).replace(/\s+/g, " ");
    for (const attendu of [
      "AVIS DE RÉVISION DU LOYER",
      "Grâce Mabiala",
      `passe de 100 000 FCFA à 120 000 FCFA (cent vingt mille francs CFA) à compter de l'échéance du ${date}.`,
      "Nouveau total mensuel 130 000 FCFA",
    ])
      expect(texte).toContain(attendu);
    await dialogue.getByRole("button", { name: "Fermer" }).click();

    // Applied once: the lease bills the new rent, the revision is no longer offered.
    await expect
      .poll(() => page.locator(".fiche-detail").textContent())
      .toMatch(/Loyer mensuel \(FCFA\)\s*120 000 FCFA/);
    expect(await page.getByRole("button", { name: "Appliquer la révision" }).count()).toBe(0);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
