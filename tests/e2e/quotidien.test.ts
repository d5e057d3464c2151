// A landlord's everyday month in the browser: dialogs closed by Escape, titled screens, the restore's pass
// phrase, and the phone layout at 360 and 390 px.
import { describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import {
  demarrerAvecExemples,
  encaisser,
  environnementNavigateur,
  messageBarre,
  ouvrirModule,
  quittanceAEncaisser,
} from "./parcours";

const env = environnementNavigateur();
const LOCATIONS = "Locations, baux et loyers";

const bureau = { viewport: { width: 1366, height: 800 }, acceptDownloads: true, locale: "fr-FR" };
const telephone = (largeur: number) => ({
  viewport: { width: largeur, height: 800 },
  isMobile: true,
  hasTouch: true,
  locale: "fr-FR",
});

/** A receipt's number in its row (the example badge left out). */
const numeroDe = async (ligne: Locator) => /QTT-KLV-\d{3}/.exec((await ligne.textContent()) ?? "")![0];

/** Lets the focus fall onto the page, as a button disabled while it works does. */
const lacherFocus = (page: Page) =>
  page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());

/** Words of the element's text that the layout broke across two lines. */
function motsCoupes(element: Locator): Promise<string[]> {
  return element.evaluate((el) => {
    const coupes: string[] = [];
    const marche = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let n = marche.nextNode(); n; n = marche.nextNode()) {
      const texte = n.textContent ?? "";
      for (const m of texte.matchAll(/\S+/g)) {
        const r = document.createRange();
        r.setStart(n, m.index);
        r.setEnd(n, m.index + m[0].length);
        const lignes = new Set([...r.getClientRects()].map((x) => Math.round(x.top)));
        if (lignes.size > 1) coupes.push(m[0]);
      }
    }
    return coupes;
  });
}

/** True when the element's text is cut (hidden overflow) or runs out of the given box. */
function deborde(element: Locator, boite: string): Promise<boolean> {
  return element.evaluate((el, selecteur) => {
    const parent = el.closest(selecteur) ?? el.parentElement!;
    const a = el.getBoundingClientRect();
    const b = parent.getBoundingClientRect();
    return el.scrollWidth > el.clientWidth + 1 || a.right > b.right + 0.5 || a.left < b.left - 0.5;
  }, boite);
}

describe("au quotidien", () => {
  it("Échap ferme le dialogue du dessus où que soit le focus", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, bureau);
    await ouvrirModule(page, "Locations", LOCATIONS);
    const ecran = page.locator(".ecran-module");
    await ecran.getByRole("button", { name: "Aperçu", exact: true }).click();
    const apercu = page.getByRole("dialog", { name: `Visualiseur PDF A4 : État — ${LOCATIONS}` });
    const telechargement = page.waitForEvent("download");
    await apercu.getByRole("button", { name: "Enregistrer PDF" }).click();
    await telechargement;
    await lacherFocus(page);
    await page.keyboard.press("Escape");
    await expect.poll(() => apercu.count()).toBe(0);

    // A row's action sheet, then the payment dialog over it: Escape closes the top one only.
    const numero = await numeroDe(ecran.locator("tbody tr").first());
    await ecran.getByRole("button", { name: `Actions pour ${numero}` }).click();
    const feuille = page.getByRole("dialog", { name: `Actions — ${numero}` });
    await feuille.waitFor();
    await lacherFocus(page);
    await page.keyboard.press("Escape");
    await expect.poll(() => feuille.count()).toBe(0);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("l'aperçu d'une quittance ne montre pas le message d'un encaissement fait sur une autre", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, bureau);
    await ouvrirModule(page, "Locations", LOCATIONS);
    await page.getByRole("button", { name: "Préparer les quittances du mois" }).click();
    const preparation = page.getByRole("dialog", { name: "Préparer les quittances du mois" });
    await preparation.getByRole("button", { name: "Créer les quittances" }).click();
    await preparation.waitFor({ state: "detached" });
    const payee = await quittanceAEncaisser(page, "Mabiala");
    await encaisser(page, payee);
    await expect
      .poll(() => messageBarre(page).textContent())
      .toMatch(/^Encaissement de 110 000 FCFA enregistré/);

    const ecran = page.locator(".ecran-module");
    await ecran.getByRole("searchbox").fill("");
    await ecran.getByRole("combobox", { name: "Filtrer par statut" }).selectOption("TOUS");
    await ecran
      .locator("tbody tr")
      .filter({ hasNotText: payee })
      .first()
      .getByRole("button", { name: "Ouvrir" })
      .click();
    const titre = page.getByRole("heading", { name: /^Fiche Quittance loyer — / });
    const autre = ((await titre.textContent()) ?? "").replace("Fiche Quittance loyer — ", "").trim();
    expect(autre).not.toBe(payee);
    await ecran.getByRole("button", { name: "Aperçu", exact: true }).click();
    const apercu = page.getByRole("dialog", {
      name: `Visualiseur PDF A4 : Fiche de suivi — quittance ${autre}`,
    });
    await apercu.waitFor();
    expect(await apercu.textContent()).not.toContain("Encaissement de");
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("sur ordinateur, chaque écran secondaire a son titre comme titre principal", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, bureau);
    const laterale = page.getByRole("navigation", { name: "Navigation principale" });
    for (const [entree, titre] of [
      ["Équipe", "Équipe & Wi-Fi local"],
      ["Audit", "Journal d'audit SHA-256"],
      ["Formation", "Formation hors ligne"],
      ["Aide", "Aide interactive"],
      ["À propos", "À propos"],
      ["Rentabilité par bien", "Rentabilité par bien"],
    ]) {
      await laterale.getByRole("button", { name: entree, exact: true }).click();
      await expect.poll(() => page.getByRole("heading", { level: 1 }).allTextContents()).toEqual([titre]);
    }
    await page.getByRole("banner").getByRole("button", { name: "Paramètres" }).click();
    await expect
      .poll(() => page.getByRole("heading", { level: 1 }).allTextContents())
      .toEqual(["Paramètres"]);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("la phrase secrète d'une restauration ne se dit trop courte qu'après un premier essai", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, bureau);
    await page.getByRole("banner").getByRole("button", { name: "Paramètres" }).click();
    const [selecteur] = await Promise.all([
      page.waitForEvent("filechooser"),
      page.getByRole("button", { name: "Restaurer sauvegarde" }).click(),
    ]);
    await selecteur.setFiles({
      name: "klv-sauvegarde-1.vantro.json",
      mimeType: "application/json",
      buffer: Buffer.from("{}"),
    });
    const dialogue = page.getByRole("dialog", { name: "Sauvegarde chiffrée AES-256-GCM" });
    await dialogue.getByRole("button", { name: "Remplacer les données" }).click();
    await dialogue.getByLabel("Phrase secrète *", { exact: true }).waitFor();
    const courte = dialogue.getByText("La phrase secrète doit contenir au moins 6 caractères.");
    expect(await courte.count()).toBe(0);
    await dialogue.getByRole("button", { name: "Déchiffrer et restaurer" }).click();
    await courte.waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  describe.each([360, 390])("téléphone à %i px", (largeur) => {
    it("tuiles d'accès rapide sans mot coupé, carte Wi-Fi et libellé des taxes entiers", async () => {
      const { contexte, page, erreurs } = await demarrerAvecExemples(env, telephone(largeur));
      const tuiles = page.locator(".acces-rapide .acces-module");
      expect(await tuiles.count()).toBe(6);
      for (const tuile of await tuiles.all()) {
        const nom = tuile.locator(".acces-module-nom");
        expect(await motsCoupes(nom), (await nom.textContent()) ?? "").toEqual([]);
        expect(await deborde(nom, ".acces-module")).toBe(false);
      }

      // The collaborator's status card, with the dashboard's own styles.
      await page.locator(".tableau-de-bord > .grille-cartes").evaluate((grille) => {
        const carte = document.createElement("div");
        carte.className = "carte carte-indicateur carte-texte";
        carte.innerHTML =
          '<p class="carte-titre">Mode collaborateur</p><p class="carte-valeur">Wi-Fi synchronisé</p>';
        grille.append(carte);
      });
      const valeur = page.locator(".carte-texte .carte-valeur");
      expect(await motsCoupes(valeur)).toEqual([]);
      expect(await deborde(valeur, ".carte")).toBe(false);

      await ouvrirModule(page, "Taxes", "Taxes, impôts fonciers et assurances");
      await page.getByRole("button", { name: "Ajouter Obligation fiscale" }).click();
      const libelle = page.locator("label.libelle", { hasText: "Administration / *" });
      await libelle.waitFor();
      expect(await deborde(libelle, ".champ-boite")).toBe(false);
      expect(await motsCoupes(libelle)).toEqual([]);
      expect(erreurs).toEqual([]);
      await contexte.close();
    });
  });
});
