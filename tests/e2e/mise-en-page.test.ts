// Layout at the sizes a landlord actually uses: the desktop window's default and a small laptop, two
// phone widths. Every row action must be reachable without scrolling sideways.
import { describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { creerCompte } from "./application-outils";
import { ouvrirApplication } from "./outils";
import {
  chargerExemples,
  choisirDansMenuPlus,
  demarrerAvecExemples,
  environnementNavigateur,
  ouvrirModule,
} from "./parcours";

// Short name (phone shortcuts), full name, and the side bar's entry whichever name it shows.
const MODULES: [string, string, RegExp][] = [
  ["Biens", "Biens, lots et titres fonciers", /^Biens/],
  ["Locations", "Locations, baux et loyers", /^Locations/],
  ["Travaux", "Travaux, entretien et artisans", /^Travaux/],
  ["Taxes & Impôts", "Taxes, impôts fonciers et assurances", /^Taxes/],
  ["Rentabilité", "Trésorerie et rentabilité immobilière", /^(Rentabilité(?! par bien)|Trésorerie)/],
  ["Baux", "Locataires et baux", /^(Baux|Locataires)/],
];

/**
 * Texts of the elements that are cut off sideways: past the window's edge, or past the edge of a box
 * that clips or scrolls what it holds. Waits for the first of them unless told the page is drawn.
 */
async function coupes(page: Page, elements: Locator, attendre = true): Promise<string[]> {
  if (attendre) await elements.first().waitFor();
  // The size asked for, not the window's: a phone's window widens itself to fit a page that overflows.
  const largeur = page.viewportSize()?.width ?? 0;
  return elements.evaluateAll(
    (liste, largeur) =>
      liste
        .filter((el) => {
          const r = el.getBoundingClientRect();
          if (r.left < -0.5 || r.right > largeur + 0.5) return true;
          for (let p = el.parentElement; p; p = p.parentElement) {
            if (getComputedStyle(p).overflowX === "visible") continue;
            const b = p.getBoundingClientRect();
            if (r.left < b.left - 0.5 || r.right > b.right + 0.5) return true;
          }
          return false;
        })
        .map((el) => `${el.textContent ?? ""} ${el.getAttribute("aria-label") ?? ""}`.trim()),
    largeur,
  );
}

/** Column headers of the module's table that run past their own column into the next one. */
function entetesDebordantes(page: Page): Promise<string[]> {
  return page.locator(".ecran-module thead .entete-tri").evaluateAll((boutons) =>
    boutons
      .filter((b) => {
        const cellule = b.closest("th")!.getBoundingClientRect();
        const r = b.getBoundingClientRect();
        return r.left < cellule.left - 0.5 || r.right > cellule.right + 0.5;
      })
      .map((b) => b.textContent ?? ""),
  );
}

const taille = (width: number, height: number, telephone = false) => ({
  viewport: { width, height },
  locale: "fr-FR",
  ...(telephone ? { isMobile: true, hasTouch: true } : {}),
});

describe("mise en page", () => {
  const env = environnementNavigateur();

  it.each([
    [1200, 800],
    [1024, 768],
  ])("à %i × %i, « Ouvrir » et « Modifier » de chaque module restent dans leur boîte", async (l, h) => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille(l, h));
    const laterale = page.getByRole("navigation", { name: "Navigation principale" });
    for (const [, nom, entree] of MODULES) {
      await laterale.getByRole("button", { name: entree }).click();
      await page.getByRole("heading", { name: nom, level: 1 }).waitFor();
      const lignes = page.locator(".ecran-module tbody");
      expect(await coupes(page, lignes.getByRole("button", { name: "Ouvrir", exact: true })), nom).toEqual(
        [],
      );
      expect(await coupes(page, lignes.getByRole("button", { name: "Modifier", exact: true })), nom).toEqual(
        [],
      );
      // A date takes one line, however narrow its column: its text's boxes all stand on the same line.
      const datesCoupees = await lignes.locator("td").evaluateAll((cellules) =>
        cellules
          .filter((c) => /^\d{2}\/\d{2}\/\d{4}$/.test(c.textContent?.trim() ?? ""))
          .filter((c) => {
            const texte = document.createRange();
            texte.selectNodeContents(c);
            return new Set([...texte.getClientRects()].map((r) => Math.round(r.top))).size > 1;
          })
          .map((c) => c.textContent),
      );
      expect(datesCoupees, nom).toEqual([]);
    }
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it.each([
    [360, 740],
    [390, 844],
  ])("à %i px, le tableau de bord et le « ⋮ » de chaque ligne restent à l'écran", async (l, h) => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille(l, h, true));
    const acces = page.locator(".acces-rapide");
    expect(await coupes(page, acces.getByRole("button"))).toEqual([]);
    expect(await coupes(page, acces.locator(".badge"))).toEqual([]);
    for (const [court, nom] of MODULES) {
      await ouvrirModule(page, court, nom);
      expect(await coupes(page, page.getByRole("button", { name: /^Actions pour / })), nom).toEqual([]);
      expect(await entetesDebordantes(page), nom).toEqual([]);
      // Rows are drawn by now (their "⋮" was checked); some lists show no amount on a phone.
      expect(await coupes(page, page.locator(".ecran-module tbody .montant"), false), nom).toEqual([]);
      await page.goBack(); // the device's Back button: the application takes it back to the dashboard
      await acces.waitFor();
    }
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("à 360 px, un jour d'échéance, chaque relance du jour et ses deux boutons restent à l'écran", async () => {
    // The examples' leases fall due on the 5th: that morning, notices come with a letter beside WhatsApp.
    const contexte = await env.navigateur.newContext(taille(360, 740, true));
    await contexte.clock.setFixedTime(new Date(2027, 0, 5, 9, 0, 0));
    const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
    await creerCompte(page);
    await chargerExemples(page);
    const relances = page.getByRole("region", { name: "Relances du jour" });
    await relances
      .getByRole("button", { name: /^Lettre/ })
      .first()
      .waitFor();
    expect(await coupes(page, relances.getByRole("button"))).toEqual([]);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBe(360);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("à 360 px, la fiche d'un bail et le tableau de son compte laissent la page à la largeur de l'écran", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille(360, 740, true));
    await ouvrirModule(page, "Baux", "Locataires et baux");
    await page.locator(".ecran-module").getByRole("searchbox").fill("Nkounkou");
    await page.locator(".ecran-module tbody tr[data-ligne] td").nth(1).click();
    await page.getByRole("region", { name: "Compte du locataire" }).locator("tbody tr").first().waitFor();
    // A phone's window widens itself to a page wider than the screen: the account's table scrolls in its
    // own box instead.
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBe(360);
    expect(await coupes(page, page.getByRole("button", { name: "Clôturer le bail" }))).toEqual([]);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("« Rentabilité par bien » : toutes ses colonnes dans la fenêtre du bureau ; sur un téléphone, le code du bien reste à gauche quand le tableau défile", async () => {
    // The report's box and where each row's first cell stands, after the box is scrolled to its far right.
    const releve = (page: Page) =>
      page.locator(".rapport-rentabilite .tableau-defilant").evaluate((boite) => {
        const debordement = boite.scrollWidth - boite.clientWidth;
        boite.scrollLeft = debordement;
        const gauche = boite.getBoundingClientRect().left + boite.clientLeft;
        const ecarts = [...boite.querySelectorAll("tr > :first-child")].map(
          (c) => c.getBoundingClientRect().left - gauche,
        );
        return { debordement, ecarts };
      });
    const bureau = await demarrerAvecExemples(env, taille(1200, 800));
    await bureau.page
      .getByRole("navigation", { name: "Navigation principale" })
      .getByRole("button", { name: "Rentabilité par bien" })
      .click();
    await bureau.page.getByRole("table", { name: /^Rentabilité par bien en / }).waitFor();
    expect((await releve(bureau.page)).debordement).toBeLessThanOrEqual(0);
    expect(bureau.erreurs).toEqual([]);
    await bureau.contexte.close();

    const telephone = await demarrerAvecExemples(env, taille(390, 844, true));
    await choisirDansMenuPlus(telephone.page, "Rentabilité par bien");
    await telephone.page.getByRole("table", { name: /^Rentabilité par bien en / }).waitFor();
    const { debordement, ecarts } = await releve(telephone.page);
    expect(debordement).toBeGreaterThan(0);
    // Header, three properties, totals: each at the box's left edge, not scrolled away.
    expect(ecarts).toHaveLength(5);
    for (const ecart of ecarts) expect(Math.abs(ecart)).toBeLessThan(1);
    expect(telephone.erreurs).toEqual([]);
    await telephone.contexte.close();
  });

  it("choisir le module déjà ouvert depuis sa fiche ramène à sa liste", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille(1200, 800));
    const laterale = page.getByRole("navigation", { name: "Navigation principale" });
    const biens = laterale.getByRole("button", { name: /^Biens/ });
    await biens.click();
    await page.getByRole("button", { name: "Ouvrir", exact: true }).first().click();
    const retourListe = page.getByRole("button", { name: "Retour à la liste" });
    await retourListe.waitFor();
    await biens.click();
    await page.getByRole("searchbox", { name: "Rechercher dans Biens, lots et titres fonciers" }).waitFor();
    await expect(retourListe.count()).resolves.toBe(0);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
