import { describe, expect, it } from "vitest";
import { TITRE_TABLEAU } from "./application-outils";
import {
  chargerExemples,
  choisirDansMenuPlus,
  demarrerAvecCompte,
  environnementNavigateur,
} from "./parcours";
import type { Taille } from "./outils";

const MODULES = [
  "Biens, lots et titres fonciers",
  "Locations, baux et loyers",
  "Travaux, entretien et artisans",
  "Taxes, impôts fonciers et assurances",
  "Trésorerie et rentabilité immobilière",
];

describe.each<Taille>(["bureau", "telephone"])("cadre de travail (%s)", (taille) => {
  const env = environnementNavigateur();

  it("premier démarrage, exemples, session gardée au rechargement, thème conservé", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, taille);

    // Examples: offered while nothing is stored, then three records per module.
    await chargerExemples(page);
    const acces = page.locator(".acces-rapide");
    await expect
      .poll(() => acces.locator(".badge").allTextContents())
      .toEqual(["3", "3", "3", "3", "3", "3"]);
    await expect(page.locator(".carte-indicateur").first().textContent()).resolves.toContain("18");

    // Theme: the desktop header button, or the Plus menu on a phone.
    if (taille === "bureau") {
      await page.getByRole("button", { name: "Changer de thème" }).click();
    } else {
      await choisirDansMenuPlus(page, "Mode sombre");
    }
    await expect(page.locator("html").getAttribute("data-theme")).resolves.toBe("sombre");

    // A reload keeps the session (no PIN) and the theme.
    await page.reload();
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    await expect(page.locator("html").getAttribute("data-theme")).resolves.toBe("sombre");
    await expect
      .poll(() => acces.locator(".badge").allTextContents())
      .toEqual(["3", "3", "3", "3", "3", "3"]);
    await expect(
      page.getByRole("button", { name: "Charger des exemples (6 modules)" }).count(),
    ).resolves.toBe(0);

    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("menus selon la largeur et accès aux modules", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, taille);

    if (taille === "bureau") {
      const laterale = page.getByRole("navigation", { name: "Navigation principale" });
      await expect(laterale.getByRole("button").allTextContents()).resolves.toEqual(
        expect.arrayContaining(["Accueil", ...MODULES]),
      );
      const largeur = await laterale.evaluate((el) => el.getBoundingClientRect().width);
      expect(largeur).toBe(248);
      await page.getByRole("button", { name: "Masquer menu" }).click();
      await expect(laterale.count()).resolves.toBe(0);
      await page.getByRole("button", { name: "Afficher menu" }).click();
      await laterale.waitFor();
      await expect(page.getByRole("navigation", { name: "Navigation mobile" }).count()).resolves.toBe(0);
    } else {
      const barre = page.getByRole("navigation", { name: "Navigation mobile" });
      await expect(barre.getByRole("button").allTextContents()).resolves.toEqual([
        "Biens",
        "Locations",
        "Travaux",
        "Plus",
      ]);
      await expect(page.getByRole("navigation", { name: "Navigation principale" }).count()).resolves.toBe(0);
      await barre.getByRole("button", { name: "Plus" }).click();
      const plus = page.getByRole("navigation", { name: "Menu Plus" });
      await expect(plus.getByRole("button").allTextContents()).resolves.toEqual(
        expect.arrayContaining([MODULES[3], MODULES[4], "Tableau de bord", "Verrouiller"]),
      );
      await barre.getByRole("button", { name: "Plus" }).click();
      await expect(plus.count()).resolves.toBe(0);
    }

    // The modules drawer opens from the menu button below 1024 px only.
    const boutonMenu = page.getByRole("button", { name: "Menu principal" });
    if (taille === "telephone") {
      await boutonMenu.click();
      const tiroir = page.getByRole("navigation", { name: "Menu principal" });
      await expect(tiroir.getByRole("button").allTextContents()).resolves.toEqual(
        expect.arrayContaining(["Tableau de bord", ...MODULES, "Mode sombre", "Verrouiller la session"]),
      );
      await boutonMenu.click();
      await expect(tiroir.count()).resolves.toBe(0);
    } else {
      await expect(boutonMenu.count()).resolves.toBe(0);
    }

    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
