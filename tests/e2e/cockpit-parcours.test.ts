// The landlord's cockpit in Chromium, with the page's clock on 20 November 2026: the dashboard's month,
// late tenants opened on their record, the 12-month chart's table, the net return report with its totals,
// PDF and CSV, and a property's sheet; with the examples and with 2,000 rentals, at desktop and phone sizes.
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import type { Download, Locator, Page } from "playwright-core";
import {
  deposerFiches,
  nouveauContexte,
  ouvrirApplication,
  refuserHorsBoucleLocale,
  type Taille,
} from "./outils";
import {
  chargerExemples,
  choisirDansMenuPlus,
  environnementNavigateur,
  ouvrirModule,
  type Environnement,
} from "./parcours";
import { creerCompte } from "./application-outils";

const AUJOURDHUI = new Date(2026, 10, 20, 10, 0, 0);
const TITRE_SECTION = "Ce mois-ci — Novembre 2026";
const TITRE_GRAPHIQUE = "Trésorerie des 12 derniers mois";

// A loaded machine takes a while over 2,000 records: waits allow for it.
const ATTENTE = { timeout: 20_000 };

const montant = (texte: string | null) => Number((texte ?? "").replace(/[^\d-]/g, ""));

/** A fresh profile whose clock stands still on AUJOURDHUI from its first script on, owner created. */
async function demarrer(env: Environnement, taille: Taille) {
  const contexte = await nouveauContexte(env.navigateur, taille);
  await contexte.clock.setFixedTime(AUJOURDHUI);
  const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
  await creerCompte(page);
  return { contexte, page, erreurs };
}

const section = (page: Page) => page.getByRole("region", { name: TITRE_SECTION });

/** The four figures of the month, by card title, read in one go so that a redraw cannot mix two reads. */
const chiffres = (page: Page): Promise<Record<string, string>> =>
  section(page)
    .locator(".carte-indicateur")
    .evaluateAll((cartes) =>
      Object.fromEntries(
        cartes.map((c) => [
          c.querySelector(".carte-titre")?.textContent ?? "",
          c.querySelector(".carte-valeur")?.textContent ?? "",
        ]),
      ),
    );

/** Every row of the chart's table: month, in, out, net. */
async function tableGraphique(page: Page): Promise<string[][]> {
  const table = page.getByRole("table", { name: TITRE_GRAPHIQUE });
  return table
    .locator("tbody tr")
    .evaluateAll((lignes) =>
      lignes.map((l) => [...l.querySelectorAll("th, td")].map((c) => c.textContent ?? "")),
    );
}

/** The report's amount columns: every row's sum equals the totals row. */
async function verifierTotaux(rapport: Locator): Promise<number> {
  const lignes = await rapport
    .locator("tbody tr")
    .evaluateAll((ls) => ls.map((l) => [...l.querySelectorAll("td")].map((c) => c.textContent ?? "")));
  const totaux = await rapport
    .locator("tfoot tr")
    .evaluate((l) => [...l.querySelectorAll("th, td")].map((c) => c.textContent ?? ""));
  expect(totaux[0]).toBe(`TOTAL (${lignes.length})`);
  for (let col = 2; col <= 7; col++)
    expect(montant(totaux[col]), `colonne ${col}`).toBe(lignes.reduce((s, l) => s + montant(l[col]), 0));
  return lignes.length;
}

/** A screen of the frame: from the sidebar on a desktop, from the Plus menu on a phone. */
async function aller(page: Page, taille: Taille, nom: string | RegExp): Promise<void> {
  if (taille === "telephone") await choisirDansMenuPlus(page, nom as string);
  else
    await page
      .getByRole("navigation", { name: "Navigation principale" })
      .getByRole("button", { name: nom })
      .click();
}

const enveloppe = (id: string) => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 1,
  cree_le: "2026-11-01T00:00:00.000Z",
  modifie_le: "2026-11-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
});

/** Every November rent paid except three, on ten properties of which two stand vacant. */
function deuxMilleLocations() {
  const impayes: Record<number, number> = { 7: 0, 705: 25_000, 1413: 50_000 };
  return {
    biens_immobiliers: Array.from({ length: 10 }, (_, b) => ({
      ...enveloppe(`bien-${b}`),
      code_bien: `BIE-2026-000${b}`,
      designation_bien: `Immeuble ${b}`,
      quantite_stock: 1,
      prix_unitaire: 10_000_000,
      valeur_stock: 10_000_000,
      statut: b < 2 ? "Vacant" : "Loué",
    })),
    locations_loyers: Array.from({ length: 2000 }, (_, i) => {
      const verse = impayes[i] ?? 100_000;
      return {
        ...enveloppe(`loc-${i}`),
        reference_loyer: `LOC-2026-${String(i).padStart(4, "0")}`,
        date_echeance: `${String(1 + (i % 28)).padStart(2, "0")}/11/2026`,
        code_bien: `BIE-2026-000${i % 10}`,
        locataire_nom: `Locataire ${i}`,
        telephone: "+242 06 000 00 00",
        periode_loyer: "Novembre 2026",
        quantite: 1,
        prix_unitaire: 100_000,
        montant_total: 100_000,
        montant_verse: verse,
        reste_a_payer: 100_000 - verse,
        statut: verse === 100_000 ? "Payé" : "Partiel",
      };
    }),
  };
}

const textePdf = async (d: Download) =>
  execFileSync("pdftotext", ["-layout", (await d.path())!, "-"], { encoding: "utf8" });

describe("cockpit du propriétaire", () => {
  const env = environnementNavigateur();

  it.each(["bureau", "telephone"] as const)(
    "%s, exemples : chiffres du mois, retard ouvert, graphique, rapport, PDF, CSV et fiche du bien",
    async (taille) => {
      const { contexte, page, erreurs } = await demarrer(env, taille);
      // An empty store: the section says what to do next.
      await expect
        .poll(() => section(page).textContent(), ATTENTE)
        .toContain("Aucun locataire en retard. Enregistrez chaque loyer dû");
      await chargerExemples(page);

      await expect
        .poll(() => chiffres(page), ATTENTE)
        .toEqual({
          "Loyers attendus": "380 000 FCFA",
          "Loyers encaissés": "335 000 FCFA",
          Impayés: "45 000 FCFA",
          "Lots vacants": "3",
        });

      const graphique = await tableGraphique(page);
      expect(graphique.map((l) => l[0])).toEqual([
        "Décembre 2025",
        ...["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre"].map(
          (m) => `${m} 2026`,
        ),
        "Octobre 2026",
        "Novembre 2026",
      ]);
      // March: the land tax paid; November: two rents in, two works paid; the cash rows are mirrors.
      expect(graphique[3]).toEqual(["Mars 2026", "0 FCFA", "185 000 FCFA", "-185 000 FCFA"]);
      expect(graphique[11]).toEqual(["Novembre 2026", "335 000 FCFA", "230 000 FCFA", "105 000 FCFA"]);
      // Each month takes the focus and names its figures.
      const mois = page.getByRole("img", { name: /^Novembre 2026 : entrées 335 000 FCFA/ });
      await mois.focus();
      await expect
        .poll(() => page.locator(".infobulle-graphique").textContent(), ATTENTE)
        .toContain("net 105 000 FCFA");

      // "Relancer" opens the tenant's WhatsApp; nothing leaves the machine (every other host is refused).
      const liens = await refuserHorsBoucleLocale(contexte);
      const fenetre = contexte.waitForEvent("page");
      await section(page)
        .getByRole("button", { name: /^Relancer / })
        .click();
      await (await fenetre).close();
      await expect.poll(() => liens.length, ATTENTE).toBeGreaterThan(0);
      expect(new URL(liens[0]).searchParams.get("text")).toContain("il reste 45 000 FCFA à payer");
      await expect
        .poll(() => section(page).locator(".barre-message-texte").textContent(), ATTENTE)
        .toMatch(/^Relance WhatsApp ouverte pour /);

      // The late tenant opens on the rentals module's sheet.
      const retards = section(page).getByRole("region", { name: "Locataires en retard" });
      const retard = retards.getByRole("button", { name: /jours de retard/ });
      expect(await retard.count()).toBe(1);
      expect(await retard.textContent()).toMatch(/KLV-2026-002.*45 000 FCFA.*15 jours de retard/);
      await retard.click();
      await page.getByRole("heading", { name: "Locations, baux et loyers", level: 1 }).waitFor();
      await expect
        .poll(() => page.locator(".ecran-module").textContent(), ATTENTE)
        .toContain("Fiche · Quittance loyer");
      expect(await page.locator(".ecran-module").textContent()).toContain("QTT-KLV-103");

      // Back to the list first: a phone hides its bottom bar on a sheet.
      await page.getByRole("button", { name: "Retour" }).first().click();
      await aller(page, taille, "Rentabilité par bien");
      const rapport = page.getByRole("table", { name: "Rentabilité par bien en 2026" });
      await rapport.waitFor();
      expect(await verifierTotaux(rapport)).toBe(3);
      expect(await rapport.locator("tfoot").textContent()).toContain("-80 000 FCFA");
      expect(await rapport.locator("tbody tr").nth(1).textContent()).toContain("-0,26 %");

      const telechargement = page.waitForEvent("download");
      await page.getByRole("button", { name: "Exporter PDF" }).click();
      const pdf = await telechargement;
      expect(pdf.suggestedFilename()).toMatch(/^rentabilite-2026-\d{13}\.pdf$/);
      const texte = await textePdf(pdf);
      for (const attendu of ["RENTABILITÉ PAR BIEN — 2026", "KLV-2026-002", "TOTAL (3)", "-80 000 FCFA"])
        expect(texte).toContain(attendu);
      expect(texte).toContain("A4 Paysage · Page 1 sur 1");

      const telechargementCsv = page.waitForEvent("download");
      await page.getByRole("button", { name: "CSV", exact: true }).click();
      const csv = await readFile((await (await telechargementCsv).path())!, "utf8");
      expect(csv.split("\r\n")).toEqual([
        "\uFEFFCode bien;Nom du bien;Loyers encaissés;Travaux;Taxes & assurances;Autres flux;Résultat net;Valeur estimée;Rendement net",
        expect.stringMatching(/^KLV-2026-001;.*;0;140000;0;0;-140000;48000000;-0,29$/),
        expect.stringMatching(/^KLV-2026-002;.*;175000;90000;185000;0;-100000;38000000;-0,26$/),
        expect.stringMatching(/^KLV-2026-003;.*;160000;0;0;0;160000;32000000;0,5$/),
        "TOTAL (3);;335000;230000;185000;0;-80000;118000000;-0,07",
      ]);

      // A property's sheet shows the same figures and its latest records.
      if (taille === "telephone")
        await page.locator(".barre-contextuelle").getByRole("button", { name: "Accueil" }).click();
      else await aller(page, taille, "Accueil");
      await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
      // A phone's compact row opens on a press; a desktop row has its "Ouvrir" button.
      if (taille === "telephone")
        await page
          .getByRole("row", { name: /KLV-2026-002/ })
          .getByRole("cell")
          .nth(1)
          .click();
      else
        await page
          .getByRole("row", { name: /KLV-2026-002/ })
          .getByRole("button", { name: "Ouvrir" })
          .click();
      const bien = page.getByRole("region", { name: "Rentabilité 2026 du bien" });
      await expect.poll(() => bien.textContent(), ATTENTE).toContain("Résultat net-100 000 FCFA");
      expect(await bien.textContent()).toContain("QTT-KLV-101");
      expect(await bien.textContent()).toContain("TRV-KLV-201");
      expect(await bien.textContent()).toContain("FISC-KLV-301");

      expect(erreurs).toEqual([]);
      await contexte.close();
    },
  );

  it.each(["telephone", "bureau"] as const)(
    "%s, 2 000 locations : chiffres, plus ancien retard ouvert, graphique et totaux du rapport",
    async (taille) => {
      const { contexte, page, erreurs } = await demarrer(env, taille);
      await deposerFiches(page, deuxMilleLocations());
      // Back to the dashboard: it recounts and the section reads again.
      await aller(page, taille, taille === "telephone" ? "Tableau de bord" : "Accueil");
      await expect
        .poll(() => chiffres(page), ATTENTE)
        .toEqual({
          "Loyers attendus": "200 000 000 FCFA",
          "Loyers encaissés": "199 775 000 FCFA",
          Impayés: "225 000 FCFA",
          "Lots vacants": "2",
        });
      expect((await tableGraphique(page))[11]).toEqual([
        "Novembre 2026",
        "199 775 000 FCFA",
        "0 FCFA",
        "199 775 000 FCFA",
      ]);

      const retards = section(page)
        .getByRole("region", { name: "Locataires en retard" })
        .getByRole("button", { name: /jours de retard/ });
      expect(await retards.allTextContents()).toEqual([
        expect.stringMatching(/^Locataire 705.*BIE-2026-0005.*75 000 FCFA.*14 jours de retard$/),
        expect.stringMatching(/^Locataire 7.*BIE-2026-0007.*100 000 FCFA.*12 jours de retard$/),
        expect.stringMatching(/^Locataire 1413.*BIE-2026-0003.*50 000 FCFA.*6 jours de retard$/),
      ]);
      await retards.first().click();
      await expect
        .poll(() => page.locator(".ecran-module").textContent(), ATTENTE)
        .toContain("LOC-2026-0705");
      expect(await page.locator(".ecran-module").textContent()).toContain("Fiche · Quittance loyer");

      await page.getByRole("button", { name: "Retour" }).first().click();
      await aller(page, taille, "Rentabilité par bien");
      const rapport = page.getByRole("table", { name: "Rentabilité par bien en 2026" });
      await rapport.waitFor();
      expect(await verifierTotaux(rapport)).toBe(10);
      expect(await rapport.locator("tfoot").textContent()).toContain("199 775 000 FCFA");

      expect(erreurs).toEqual([]);
      await contexte.close();
    },
  );
});
