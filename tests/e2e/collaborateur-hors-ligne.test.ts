// A caretaker's phone in the field: signed in on the LAN, then the network goes. The receipt still comes
// out as a PDF and every icon still draws, from what the page loaded once signed in.
import { afterAll, beforeAll, expect, it } from "vitest";
import { readdir } from "node:fs/promises";
import { resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { compteStocke, demarrerLan, type CompteEssai, type ServeurLan } from "./equipe-outils";
import { nouveauContexte, ouvrirApplication, ouvrirNavigateur } from "./outils";
import { ouvrirModule } from "./parcours";

const GARDIEN: CompteEssai = {
  id: "c-jean",
  identifiant: "jean",
  nom_complet: "Jean Mabiala",
  role: "operateur",
  motDePasse: "jean-secret",
  pin: "333333",
};

const enveloppe = (id: string) => ({
  op_uuid: `op-${id}`,
  version_enregistrement: 1,
  cree_le: "2026-01-01T00:00:00.000Z",
  modifie_le: "2026-01-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
});

const QUITTANCE = {
  id: "q1",
  reference_loyer: "LOC-2026-031",
  date_echeance: "05/03/2026",
  code_bien: "KLV-001",
  locataire_nom: "Grâce Mabiala",
  telephone: "+242 06 000 00 00",
  periode_loyer: "Mars 2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_total: 110000,
  montant_verse: 110000,
  reste_a_payer: 0,
  statut: "Payé",
  ...enveloppe("q1"),
};

const SNAPSHOT = {
  app_nom: "VANTRO Logivo Pro",
  structure: { nomOrganisme: "SCI Les Palmiers" },
  comptes: [compteStocke(GARDIEN)],
  invitations: [],
  tables: {
    biens_immobiliers: [{ id: "b1", code_bien: "KLV-001", designation_bien: "Villa", ...enveloppe("b1") }],
    locations_loyers: [QUITTANCE],
  },
  tombstones: [],
};

const champ = (page: Page, libelle: string) => page.getByLabel(libelle, { exact: true });

/** Images of the page that did not draw (broken or not loaded). */
const imagesCassees = (page: Page) =>
  page.evaluate(() =>
    [...document.images].filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.src),
  );

let lan: ServeurLan;
let navigateur: Browser;
beforeAll(async () => {
  [lan, navigateur] = await Promise.all([demarrerLan(SNAPSHOT), ouvrirNavigateur()]);
});
afterAll(async () => {
  await navigateur?.close();
  await lan?.nettoyer();
});

it("hors ligne après la connexion, le téléphone fait la quittance en PDF et montre chaque icône", async () => {
  const icones = (await readdir(resolve(import.meta.dirname, "../../dist/icones"))).filter((f) =>
    f.endsWith(".svg"),
  );
  const contexte = await nouveauContexte(navigateur, "telephone");
  const { page, erreurs } = await ouvrirApplication(contexte, `${lan.url}/`);
  await page.getByRole("button", { name: "Connexion directe" }).click();
  await champ(page, "Identifiant collaborateur *").fill("jean");
  await champ(page, "Mot de passe personnel *").fill(GARDIEN.motDePasse);
  await champ(page, "Code PIN personnel à 6 chiffres *").fill(GARDIEN.pin);
  await page.getByRole("button", { name: "Se connecter à l'équipe" }).click();
  await page.getByRole("heading", { name: "Tableau de bord — SCI Les Palmiers" }).waitFor();

  // Signed in, the page fetches the PDF library, its fonts and every icon without being asked.
  const charges = () =>
    page.evaluate(() => performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname));
  // A generous wait: the two PDF files weigh 1.7 MB and the machine may be busy.
  await expect
    .poll(
      async () => {
        const chemins = await charges();
        return [
          chemins.some((c) => /\/assets\/pdfmake-[\w-]+\.js$/.test(c)),
          chemins.some((c) => /\/assets\/vfs_fonts-[\w-]+\.js$/.test(c)),
          icones.filter((f) => !chemins.includes(`/icones/${f}`)),
        ];
      },
      { timeout: 60_000, interval: 250 },
    )
    .toEqual([true, true, []]);

  await contexte.setOffline(true);
  await ouvrirModule(page, "Locations", "Locations, baux et loyers");
  // The phone's list says whose receipt each row is, and for which property.
  const ligne = page.locator(".ecran-module tbody tr[data-ligne]").first();
  await expect.poll(() => ligne.textContent()).toContain("Grâce Mabiala · KLV-001");
  await ligne.locator("td.cellule-coupee").first().click();
  await page.getByRole("heading", { name: "Fiche Quittance loyer — LOC-2026-031" }).waitFor();
  const [pdf] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "Quittance de loyer" }).click(),
  ]);
  expect(pdf.suggestedFilename()).toBe("Quittance-LOC-2026-031.pdf");
  const octets = await pdf.createReadStream().then(async (flux) => {
    const morceaux: Buffer[] = [];
    for await (const m of flux) morceaux.push(m as Buffer);
    return Buffer.concat(morceaux);
  });
  expect(octets.subarray(0, 5).toString()).toBe("%PDF-");

  // The sheet, drawn offline, shows its icons from the copies kept in memory.
  await expect.poll(() => imagesCassees(page)).toEqual([]);
  expect(await page.locator('img.icone[src^="blob:"]').count()).toBeGreaterThan(0);
  expect(erreurs).toEqual([]);
});
