// Sharing a record from its sheet in a plain browser: the WhatsApp link opens in a new window with the
// record summary. The window's navigation is stopped in the browser: nothing leaves the machine.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { refuserHorsBoucleLocale } from "./outils";
import { demarrerAvecExemples, environnementNavigateur, messageBarre, ouvrirModule } from "./parcours";

describe("partage d'une fiche par WhatsApp (navigateur)", () => {
  const env = environnementNavigateur();

  it("ouvre le lien de discussion avec le récapitulatif encodé et le signale", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    const liens = await refuserHorsBoucleLocale(contexte);
    await ouvrirModule(page, "Locations", "Locations, baux et loyers");
    const ecran = page.locator(".ecran-module");
    await ecran
      .getByRole("searchbox", { name: "Rechercher dans Locations, baux et loyers" })
      .fill("QTT-KLV-103");
    await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("1 élément (exemples)");
    await ecran.getByRole("button", { name: "Ouvrir" }).first().click();
    await page.getByRole("heading", { name: /^Fiche Quittance loyer — QTT-KLV-103/ }).waitFor();

    const fenetre = contexte.waitForEvent("page");
    await page.getByRole("button", { name: "WhatsApp" }).click();
    const popup: Page = await fenetre;
    await expect.poll(() => liens.length).toBeGreaterThan(0);
    await popup.close();
    const url = new URL(liens[0]);
    // The receipt goes to its own tenant (+242 06 988 40 17), never to the application's contact number.
    expect(`${url.origin}${url.pathname}`).toBe("https://wa.me/242069884017");
    const texte = url.searchParams.get("text")!.split("\n");
    expect(texte[0]).toBe("*Mon Entreprise — Quittance loyer*");
    expect(texte).toContain("- N° quittance : QTT-KLV-103");
    expect(texte).toContain("- Total dû : 110 000 FCFA");
    expect(texte).toContain("- Arriéré restant : 45 000 FCFA");
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("WhatsApp ouvert avec le récapitulatif de la fiche.");
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
