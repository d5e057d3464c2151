import { describe, expect, it } from "vitest";
import { TITRE_TABLEAU } from "./application-outils";
import { demarrerAvecCompte, environnementNavigateur } from "./parcours";

describe("navigation dans le cadre", () => {
  const env = environnementNavigateur();

  it("à 800 px : barre latérale étroite, bouton Retour de l'en-tête hors du tableau de bord", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, {
      viewport: { width: 800, height: 800 },
      locale: "fr-FR",
    });
    const laterale = page.getByRole("navigation", { name: "Navigation principale" });
    await expect(laterale.evaluate((el) => el.getBoundingClientRect().width)).resolves.toBe(80);
    const retour = page.getByRole("banner").getByRole("button", { name: "Retour" });
    await expect(retour.count()).resolves.toBe(0);

    await laterale.getByRole("button", { name: "Locations" }).click();
    await laterale.getByRole("button", { name: "Travaux" }).click();
    await expect(
      laterale.getByRole("button", { name: "Travaux" }).getAttribute("aria-current"),
    ).resolves.toBe("page");

    await retour.click();
    await expect(
      laterale.getByRole("button", { name: "Locations" }).getAttribute("aria-current"),
    ).resolves.toBe("page");
    await retour.click();
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    await expect(retour.count()).resolves.toBe(0);

    // The browser's own Back button takes the same road and never leaves the application.
    await laterale.getByRole("button", { name: "Travaux" }).click();
    await page.goBack();
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    await page.goBack();
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    expect(page.url()).toBe(`${env.serveur.url}/`);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("un formulaire modifié retient la navigation derrière le dialogue", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, "bureau");
    const laterale = page.getByRole("navigation", { name: "Navigation principale" });
    await laterale.getByRole("button", { name: "Biens, lots et titres fonciers" }).click();
    await page.getByRole("button", { name: "Ajouter Bien immobilier" }).click();
    const champ = page.locator("main form input[type=text]").nth(1);
    await champ.fill("Villa du test");

    const dialogue = page.getByRole("dialog", { name: "Modifications non enregistrées" });
    await laterale.getByRole("button", { name: "Locations, baux et loyers" }).click();
    await dialogue.waitFor();
    await dialogue.getByRole("button", { name: "Continuer la saisie" }).click();
    await expect(dialogue.count()).resolves.toBe(0);
    await expect(champ.inputValue()).resolves.toBe("Villa du test");

    await laterale.getByRole("button", { name: "Locations, baux et loyers" }).click();
    await dialogue.getByRole("button", { name: "Quitter sans enregistrer" }).click();
    await expect(
      laterale.getByRole("button", { name: "Locations, baux et loyers" }).getAttribute("aria-current"),
    ).resolves.toBe("page");
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("sur téléphone, les écrans secondaires s'ouvrent du menu Plus avec leur barre contextuelle", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, "telephone");
    const barre = page.getByRole("navigation", { name: "Navigation mobile" });
    const plus = page.getByRole("navigation", { name: "Menu Plus" });

    await barre.getByRole("button", { name: "Plus" }).click();
    await plus.getByRole("button", { name: "Audit SHA-256" }).click();
    const contextuelle = page.locator(".barre-contextuelle");
    await expect(contextuelle.textContent()).resolves.toContain("Journal d'audit SHA-256");
    await expect(barre.count()).resolves.toBe(0);

    await page.getByRole("button", { name: "Menu principal" }).click();
    await page
      .getByRole("navigation", { name: "Menu principal" })
      .getByRole("button", { name: "Paramètres" })
      .click();
    await expect(contextuelle.textContent()).resolves.toContain("Paramètres");

    // Back: settings → journal → dashboard (the stack), then "Accueil" from a secondary screen.
    await contextuelle.getByRole("button", { name: "Retour" }).click();
    await expect(contextuelle.textContent()).resolves.toContain("Journal d'audit SHA-256");
    await contextuelle.getByRole("button", { name: "Accueil" }).click();
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    await barre.waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("un téléphone en paysage reste en disposition téléphone, avec des barres plus basses", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, {
      viewport: { width: 844, height: 390 },
      isMobile: true,
      hasTouch: true,
      locale: "fr-FR",
    });
    const mesures = await page.evaluate(() => ({
      hauteurChamp: document.documentElement.style.getPropertyValue("--vantro-field-height"),
      cle: localStorage.getItem("vantro-form-affichage-android"),
      entete: document.querySelector("header")?.getBoundingClientRect().height,
    }));
    expect(mesures.hauteurChamp).toBe("40px");
    expect(JSON.parse(mesures.cle ?? "null")).toMatchObject({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(mesures.entete).toBe(48);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
