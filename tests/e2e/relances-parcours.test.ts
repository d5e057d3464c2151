// "Relances du jour" in Chromium, with the page's clock on 2 December 2026 and the examples: the reminder of
// the tenant still owing on November, the three leases' notices due three days before their 5 December due
// date, one sent on WhatsApp (the link is caught in the browser: nothing leaves the machine), one saved as
// its A4 letter (read back by poppler); back on the dashboard only the third tenant's are left, and the
// lease's sheet lists the notice sent; the third's notice and reminder are sent from his lease's sheet, and
// none is left due.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { nouveauContexte, ouvrirApplication } from "./outils";
import { chargerExemples, environnementNavigateur, ouvrirModule } from "./parcours";
import { creerCompte } from "./application-outils";

const AUJOURDHUI = new Date(2026, 11, 2, 10, 0, 0);

const relances = (page: Page) => page.getByRole("region", { name: "Relances du jour" });
const lignes = (page: Page) =>
  relances(page)
    .locator("li .ligne-cockpit-titre")
    .evaluateAll((l) => l.map((e) => e.textContent));

describe("relances du jour", () => {
  const env = environnementNavigateur();

  it("avis d'échéance : WhatsApp au numéro du locataire, lettre A4, puis plus dû ; l'envoi est sur le bail", async () => {
    const contexte = await nouveauContexte(env.navigateur, "bureau");
    await contexte.clock.setFixedTime(AUJOURDHUI);
    const liens: string[] = [];
    await contexte.route(
      (url) => url.hostname !== "127.0.0.1",
      (route) => {
        liens.push(route.request().url());
        return route.abort();
      },
    );
    const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
    await creerCompte(page);
    await chargerExemples(page);

    // Rodrigue Nkounkou still owes 45 000 on November: his reminder comes first, then the notices.
    await expect
      .poll(() => lignes(page))
      .toEqual(["Rodrigue Nkounkou", "Grâce Mabiala", "Pharmacie La Confiance", "Rodrigue Nkounkou"]);
    expect(await relances(page).textContent()).toContain("Relance — 27 jours de retard");
    await expect
      .poll(() => relances(page).textContent())
      .toContain("Avis d'échéance — échéance du 05/12/2026");

    const fenetre = contexte.waitForEvent("page");
    await relances(page)
      .getByRole("button", { name: "Avis d'échéance à Grâce Mabiala par WhatsApp" })
      .click();
    await (await fenetre).close();
    await expect.poll(() => liens.length).toBeGreaterThan(0);
    const url = new URL(liens[0]);
    expect(url.pathname).toBe("/242066123458");
    expect(url.searchParams.get("text")).toContain(
      "arrive à échéance le 05/12/2026. Montant à régler à cette date : 110 000 FCFA (cent dix mille francs CFA).",
    );
    await expect.poll(() => relances(page).textContent()).toContain("Avis d'échéance envoyée");

    const telechargement = page.waitForEvent("download");
    await relances(page)
      .getByRole("button", { name: "Lettre « Avis d'échéance » de Pharmacie La Confiance" })
      .click();
    const pdf = await telechargement;
    expect(pdf.suggestedFilename()).toBe("Avis-echeance-BAI-KLV-502-2026-12-02.pdf");
    const texte = execFileSync("pdftotext", ["-layout", (await pdf.path())!, "-"], {
      encoding: "utf8",
    }).replace(/\s+/g, " ");
    for (const attendu of [
      "AVIS D'ÉCHÉANCE",
      "Pharmacie La Confiance",
      "Boutique 1",
      "arrive à échéance le 05/12/2026",
      "Montant à régler à l'échéance 160 000 FCFA",
    ])
      expect(texte).toContain(attendu);

    // Back on the dashboard: the two notices sent are no longer due.
    await page.reload();
    await expect.poll(() => lignes(page)).toEqual(["Rodrigue Nkounkou", "Rodrigue Nkounkou"]);

    await ouvrirModule(page, "Locataires et baux", "Locataires et baux");
    await page.locator(".ecran-module").getByRole("searchbox").fill("Mabiala");
    await page.locator(".ecran-module").getByRole("button", { name: "Ouvrir" }).first().click();
    const surLeBail = page.getByRole("region", { name: "Relances du bail" });
    await expect
      .poll(() => surLeBail.locator("tbody tr td").evaluateAll((c) => c.map((e) => e.textContent)))
      .toEqual(["02/12/2026", "Avis d'échéance", "05/12/2026", "110 000 FCFA", "proprio"]);
    // Nothing left to send on her lease.
    expect(await surLeBail.getByRole("list", { name: "Étapes dues aujourd'hui" }).count()).toBe(0);

    // The third notice and the reminder sent from their lease's sheet, journaled the same way, then gone
    // from the dashboard.
    const accueil = () =>
      page
        .getByRole("navigation", { name: "Navigation principale" })
        .getByRole("button", { name: "Accueil", exact: true })
        .click();
    await accueil();
    await ouvrirModule(page, "Locataires et baux", "Locataires et baux");
    await page.locator(".ecran-module").getByRole("searchbox").fill("Nkounkou");
    await page.locator(".ecran-module").getByRole("button", { name: "Ouvrir" }).first().click();
    const dues = page
      .getByRole("region", { name: "Relances du bail" })
      .getByRole("list", { name: "Étapes dues aujourd'hui" });
    await expect.poll(() => dues.textContent()).toContain("Avis d'échéance due — échéance du 05/12/2026");
    const autreFenetre = contexte.waitForEvent("page");
    await dues.getByRole("button", { name: "Avis d'échéance à Rodrigue Nkounkou par WhatsApp" }).click();
    await (await autreFenetre).close();
    await expect.poll(() => liens.length).toBeGreaterThan(1);
    expect(new URL(liens.at(-1)!).pathname).toBe("/242069884017");
    const envoiesRodrigue = page.getByRole("region", { name: "Relances du bail" }).locator("tbody tr");
    await expect.poll(() => envoiesRodrigue.count()).toBe(1);
    expect(await envoiesRodrigue.textContent()).toContain("Avis d'échéance");
    // The notice asks for what is owed at its due date: November's 45 000 and December's rent.
    expect(new URL(liens.at(-1)!).searchParams.get("text")).toContain("155 000 FCFA");
    const troisiemeFenetre = contexte.waitForEvent("page");
    await dues.getByRole("button", { name: "Relance à Rodrigue Nkounkou par WhatsApp" }).click();
    await (await troisiemeFenetre).close();
    await expect.poll(() => envoiesRodrigue.count()).toBe(2);
    expect(await envoiesRodrigue.allTextContents()).toContainEqual(expect.stringContaining("Relance"));
    expect(await dues.count()).toBe(0);
    await accueil();
    await expect.poll(() => relances(page).textContent()).toContain("Aucune relance due aujourd'hui.");
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
