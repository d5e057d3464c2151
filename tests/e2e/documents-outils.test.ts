// Document and CSV tools of the module screen in Chromium: the rentals statement previewed, turned to
// portrait and saved (a download), printed through the hidden print frame, exported as CSV and read back.
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import type { Download, Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre, ouvrirModule } from "./parcours";

const LOCATIONS = "Locations, baux et loyers";

/** The text of a downloaded PDF, as poppler reads it. */
const textePdf = async (telechargement: Download) =>
  execFileSync("pdftotext", ["-layout", (await telechargement.path())!, "-"], { encoding: "utf8" });

/** Records what each print frame holds instead of opening the system's dialog. */
async function intercepterImpressions(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __impressions: string[] };
    w.__impressions = [];
    new MutationObserver((changes) => {
      for (const c of changes)
        for (const n of c.addedNodes) {
          if (!(n instanceof HTMLIFrameElement) || n.title !== "Impression A4" || !n.contentWindow) continue;
          const cadre = n;
          n.contentWindow.print = () => {
            w.__impressions.push(cadre.contentDocument?.documentElement.outerHTML ?? "");
          };
        }
    }).observe(document.body, { childList: true });
  });
}
const impressions = (page: Page) =>
  page.evaluate(() => (window as unknown as { __impressions: string[] }).__impressions);

describe("outils documentaires de l'écran de module", () => {
  const env = environnementNavigateur();

  it("état des loyers : aperçu, passage en portrait, PDF téléchargé, impression ; CSV exporté puis réimporté", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    await ouvrirModule(page, "Locations", LOCATIONS);
    const ecran = page.locator(".ecran-module");
    const compte = ecran.locator(".entete-module p");
    await expect.poll(() => compte.textContent()).toBe("3 éléments (exemples)");

    // Starting and working without documents never loads the PDF library.
    const bibliothequePdf = () =>
      page.evaluate(() =>
        performance
          .getEntriesByType("resource")
          .map((e) => e.name)
          .filter((n) => /pdfmake|vfs_fonts/.test(n)),
      );
    expect(await bibliothequePdf()).toEqual([]);

    // The statement opens in the recommended landscape; portrait is chosen in the preview.
    await ecran.getByRole("button", { name: "Aperçu", exact: true }).click();
    const apercu = page.getByRole("dialog", { name: `Visualiseur PDF A4 : État — ${LOCATIONS}` });
    await expect.poll(() => apercu.textContent()).toContain("Format : A4 Paysage");
    await apercu
      .getByRole("group", { name: "Orientation A4" })
      .getByRole("button", { name: "Portrait" })
      .click();
    await expect.poll(() => apercu.textContent()).toContain("Format : A4 Portrait");
    await expect.poll(() => apercu.textContent()).toContain("TOTAL (3)");

    const telechargement = page.waitForEvent("download");
    await apercu.getByRole("button", { name: "Enregistrer PDF" }).click();
    const pdf = await telechargement;
    expect(await bibliothequePdf()).not.toEqual([]);
    expect(pdf.suggestedFilename()).toMatch(/^module2-portrait-\d{13}\.pdf$/);
    const texte = await textePdf(pdf);
    expect(texte).toContain(`ÉTAT — ${LOCATIONS.toUpperCase()}`);
    expect(texte).toContain("QTT-KLV-103");
    expect(texte).toContain("TOTAL (3)");
    expect(texte).toContain("A4 Portrait · Page 1 sur 1");
    const attendu = `Fichier « ${pdf.suggestedFilename()} » téléchargé. (Portrait (A4 vertical))`;
    await expect.poll(() => messageBarre(page).textContent()).toBe(attendu);
    // The preview's status line shows the screen's message too.
    await expect.poll(() => apercu.textContent()).toContain(attendu);

    await intercepterImpressions(page);
    await apercu.getByRole("button", { name: "Imprimer" }).click();
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))");
    const [html] = await impressions(page);
    expect(html).toContain("size: A4 portrait");
    expect(html).toContain("QTT-KLV-103");

    // Closed, the preview leaves the stored choice on the list tools.
    await apercu.getByRole("button", { name: "Fermer le visualiseur documentaire" }).click();
    await apercu.waitFor({ state: "detached" });
    const choix = ecran.getByRole("group", { name: "Orientation du document A4 (impression et PDF)" });
    await expect
      .poll(() => choix.getByRole("button", { name: "Portrait" }).getAttribute("aria-pressed"))
      .toBe("true");

    // CSV of the visible list, then the same file imported: three more records with the same values.
    const csvAttendu = page.waitForEvent("download");
    await ecran.getByRole("button", { name: "CSV", exact: true }).click();
    const csv = await csvAttendu;
    expect(csv.suggestedFilename()).toMatch(/^module2-\d{2}-\d{2}-\d{4}\.csv$/);
    const contenu = await readFile((await csv.path())!, "utf8");
    expect(contenu.startsWith("\uFEFF")).toBe(true);
    expect(contenu.split("\r\n")).toHaveLength(4);
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe(`3 ligne(s) CSV exportée(s). Fichier « ${csv.suggestedFilename()} » téléchargé.`);

    await ecran.getByLabel("Fichier CSV à importer").setInputFiles((await csv.path())!);
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("3 ligne(s) importée(s) depuis le fichier CSV.");
    await expect.poll(() => compte.textContent()).toBe("6 éléments");
    // A receipt of a lease reads its lease's money oldest receipt first, so the copy of a part-paid one
    // would share what was paid: the paid receipt and its copy read the same.
    await page.getByRole("searchbox", { name: `Rechercher dans ${LOCATIONS}` }).fill("QTT-KLV-101");
    await expect.poll(() => compte.textContent()).toBe("2 éléments");
    const lignes = ecran.locator("tbody tr[data-ligne]");
    const [importee, exemple] = await lignes.evaluateAll((trs) =>
      trs.map((tr) =>
        [...tr.querySelectorAll("td")].slice(1, -1).map((td) => td.textContent?.replace(/^EXEMPLE/, "")),
      ),
    );
    expect(importee).toEqual(exemple);

    // The selection's statement: the two shown records, in the list orientation chosen above.
    await page.getByRole("checkbox", { name: "Tout sélectionner" }).check();
    const selection = page.waitForEvent("download");
    await ecran.getByRole("button", { name: "Exporter PDF sélection" }).click();
    const pdfSelection = await selection;
    expect(pdfSelection.suggestedFilename()).toMatch(/^module2-portrait-\d{13}\.pdf$/);
    const texteSelection = await textePdf(pdfSelection);
    expect(texteSelection).toContain(`${LOCATIONS.toUpperCase()} — SÉLECTION`);
    expect(texteSelection).toContain("TOTAL (2)");

    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("téléphone : outils repliés fermés par le retour, aperçu d'une fiche depuis ses actions, alignement", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "telephone");
    await ouvrirModule(page, "Locations", LOCATIONS);
    const ecran = page.locator(".ecran-module");

    const outils = ecran.getByRole("button", { name: "Outils ▾" });
    await outils.click();
    await ecran.getByRole("button", { name: "Fiche vierge" }).waitFor();
    await page.goBack();
    await expect.poll(() => ecran.getByRole("button", { name: "Fiche vierge" }).count()).toBe(0);
    await expect.poll(() => page.getByRole("heading", { name: LOCATIONS, level: 1 }).count()).toBe(1);

    // Alignment mode draws the full table, first row's first cell targeted.
    await outils.click();
    await ecran.getByRole("button", { name: "Alignement" }).click();
    const barre = page.getByRole("toolbar", { name: "Alignement et espacement des cellules du tableau" });
    await expect.poll(() => barre.locator("strong").textContent()).toBe("Ligne 1 · N° quittance");
    await expect.poll(() => ecran.locator("thead th").last().textContent()).toBe("Actions");
    await barre.getByRole("group", { name: "Horizontal" }).getByRole("button", { name: "Droite" }).click();
    await expect
      .poll(() => ecran.locator("td.cellule-ciblee").evaluate((td) => getComputedStyle(td).textAlign))
      .toBe("right");
    await ecran.getByRole("button", { name: "Outils ▾" }).click();
    await ecran.getByRole("button", { name: "Alignement (1)" }).click();
    await expect.poll(() => ecran.locator("thead th").last().textContent()).toBe("⋮");

    await ecran.getByRole("button", { name: "Actions pour QTT-KLV-103" }).click();
    await page.getByRole("button", { name: "Consulter / PDF A4 interne" }).click();
    const apercu = page.getByRole("dialog", { name: /^Visualiseur PDF A4 : Fiche de suivi — quittance / });
    await expect.poll(() => apercu.textContent()).toContain("Format : A4 Portrait");
    await expect.poll(() => apercu.textContent()).toContain("Réf. : QTT-KLV-103");
    await page.goBack();
    await apercu.waitFor({ state: "detached" });

    // On a phone the sheet's primary action reads "PDF interne" and previews instead of saving.
    await ecran.locator("tbody tr[data-ligne] td").nth(1).click();
    await page.getByRole("heading", { name: /^Fiche Quittance loyer — / }).waitFor();
    await page.getByRole("button", { name: "PDF interne" }).click();
    await apercu.waitFor();

    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
