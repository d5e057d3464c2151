// The owner gives an operator one property on the real Équipe screen (build/vantro-lan answering the host
// commands); the operator's phone, on the server's page at 127.0.0.1, then works inside that property only:
// it receives its records and no other, is refused elsewhere with the server's word, and a rent it collects
// reaches the owner's device.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { demarrerHoteLan, type HoteLan } from "./hote-lan";
import { nouveauContexte, ouvrirApplication } from "./outils";
import {
  chargerExemples,
  choisirDansMenuPlus,
  environnementNavigateur,
  messageBarre,
  ouvrirModule,
} from "./parcours";
import { creerCompte, TITRE_TABLEAU } from "./application-outils";

const REFUS_HORS_PERIMETRE =
  "Ce bien ne fait pas partie de votre périmètre : modification refusée. Demandez l'accès au Propriétaire.";
const BIEN_CONFIE = "KLV-2026-002";
const AUTRES_BIENS = ["KLV-2026-001", "KLV-2026-003"];

const env = environnementNavigateur();
let dossier: string;
let hote: HoteLan;
beforeAll(async () => {
  dossier = await mkdtemp(join(tmpdir(), "vantro-perimetre-"));
  hote = await demarrerHoteLan(dossier);
});
afterAll(async () => {
  await hote?.arreter();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const barreEquipe = (page: Page) => page.locator(".equipe .barre-message-texte");
const champ = (page: Page, libelle: string) => page.getByLabel(libelle, { exact: true });
const lignesTableau = (page: Page) => page.locator(".ecran-module tbody").textContent();

async function naviguer(page: Page, entree: string) {
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: entree, exact: true })
    .click();
}

/** A module on the phone: from the bottom bar, else from the Plus menu. */
async function moduleSurTelephone(page: Page, nomCourt: string, nom: string) {
  const direct = page
    .getByRole("navigation", { name: "Navigation mobile" })
    .getByRole("button", { name: nomCourt, exact: true });
  if (await direct.count()) await direct.click();
  else await choisirDansMenuPlus(page, nom, true);
  await page.getByRole("heading", { name: nom, level: 1 }).waitFor();
}

/** On the phone, the one "À encaisser" receipt of a tenant collected in full; answers its number. */
async function encaisserSurTelephone(page: Page, locataire: string): Promise<string> {
  const ecran = page.locator(".ecran-module");
  await ecran.getByRole("searchbox").fill(locataire);
  await ecran.getByRole("combobox", { name: "Filtrer par statut" }).selectOption("À encaisser");
  await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("1 élément");
  const ligne = (await ecran.locator("tbody tr").first().textContent()) ?? "";
  const numero = /LOC-\d{4}-\d{4}/.exec(ligne)![0];
  await ecran
    .locator("tbody")
    .getByRole("button", { name: /^Actions pour / })
    .click();
  await page
    .getByRole("dialog", { name: /^Actions — / })
    .getByRole("button", { name: "Encaisser" })
    .click();
  const dialogue = page.getByRole("dialog", { name: `Encaisser — ${numero}` });
  await dialogue.getByRole("button", { name: "Encaisser" }).click();
  await dialogue.waitFor({ state: "detached" });
  return numero;
}

/**
 * The owner's device with the examples, sharing on, an operator created and given `BIEN_CONFIE` only through
 * "Biens de …" → "Biens choisis". Answers the invitation code.
 */
async function confierUnBien(page: Page, identifiant: string): Promise<string> {
  await creerCompte(page);
  await chargerExemples(page);
  await naviguer(page, "Équipe");
  await page.getByRole("heading", { name: "Partage Wi-Fi local multi-appareils" }).waitFor();
  await page.getByRole("button", { name: "Activer le partage Wi-Fi local" }).click();
  await page.getByText(`Actif · ${hote.url}`).waitFor();

  await page.getByLabel("Nom complet *").fill("Omar Diallo");
  await page.getByLabel("Identifiant *").fill(identifiant);
  await page.getByLabel("Mot de passe *").fill("initial1");
  await page.getByLabel("PIN (6 chiffres) *").fill("222222");
  await page.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }).click();
  await barreEquipe(page)
    .getByText(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable/)
    .waitFor();
  const code = (await page.getByText(/^Code d'invitation 15 minutes : /).textContent())!.slice(-6);

  const ligne = page
    .getByRole("table", { name: "Comptes de l'appareil" })
    .getByRole("row", { name: new RegExp(identifiant) });
  await ligne.getByText("Tous les biens").waitFor();
  await ligne.getByRole("button", { name: `Biens de ${identifiant}` }).click();
  const dialogue = page.getByRole("dialog", { name: `Biens de ${identifiant}` });
  await dialogue.getByRole("radio", { name: "Biens choisis" }).check();
  for (const autre of AUTRES_BIENS)
    expect(await dialogue.getByRole("checkbox", { name: new RegExp(`^${autre} — `) }).isChecked()).toBe(
      false,
    );
  await dialogue.getByRole("checkbox", { name: new RegExp(`^${BIEN_CONFIE} — `) }).check();
  await dialogue.getByRole("button", { name: "Enregistrer" }).click();
  await dialogue.waitFor({ state: "detached" });
  await ligne.getByText(BIEN_CONFIE, { exact: true }).waitFor();
  return code;
}

/** The operator's phone joins with the code and chooses its own secrets, down to its dashboard. */
async function rejoindre(page: Page, code: string) {
  await page.getByRole("heading", { name: "Rejoindre l'équipe" }).waitFor();
  expect(await champ(page, "Code d'invitation à 6 chiffres *").inputValue()).toBe(code);
  await page.getByRole("button", { name: "Valider le code d'invitation" }).click();
  await page.getByRole("heading", { name: "Connexion collaborateur" }).waitFor();
  await champ(page, "Mot de passe initial (remis par le Propriétaire) *").fill("initial1");
  await champ(page, "Code PIN initial à 6 chiffres *").fill("222222");
  await champ(page, "Nouveau mot de passe personnel (6+ car.) *").fill("omar-secret");
  await champ(page, "Confirmer le nouveau mot de passe *").fill("omar-secret");
  await champ(page, "Nouveau PIN (6 chiffres) *").fill("654321");
  await champ(page, "Confirmer le nouveau PIN *").fill("654321");
  await page.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }).click();
  await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
}

async function ouvrirTelephone(code: string) {
  const contexte = await nouveauContexte(env.navigateur, "telephone");
  const { page, erreurs } = await ouvrirApplication(contexte, `${hote.url}/rejoindre-equipe?invite=${code}`);
  await rejoindre(page, code);
  return { contexte, page, erreurs };
}

describe("biens confiés à un collaborateur", () => {
  it("le téléphone ne reçoit que le bien choisi sur l'écran Équipe et se voit refuser les autres", async () => {
    const proprietaire = await nouveauContexte(env.navigateur);
    await hote.brancher(proprietaire);
    const { page, erreurs } = await ouvrirApplication(proprietaire, env.serveur.url);
    const code = await confierUnBien(page, "omar");
    const telephone = await ouvrirTelephone(code);
    const tel = telephone.page;

    // Its property and what hangs from it, named by their keys (the phone's list shows no property code
    // for every module); nothing of the other two properties.
    for (const [nomCourt, nom, sienne, autres] of [
      ["Biens", "Biens, lots et titres fonciers", BIEN_CONFIE, AUTRES_BIENS],
      ["Locations", "Locations, baux et loyers", "QTT-KLV-101", ["QTT-KLV-102"]],
      ["Baux", "Locataires et baux", "BAI-KLV-501", ["BAI-KLV-502"]],
      [
        "Taxes & Impôts",
        "Taxes, impôts fonciers et assurances",
        "FISC-KLV-301",
        ["ASS-KLV-302", "FISC-KLV-303"],
      ],
      ["Travaux", "Travaux, entretien et artisans", "TRV-KLV-201", ["TRV-KLV-202", "TRV-KLV-203"]],
    ] as const) {
      await moduleSurTelephone(tel, nomCourt, nom);
      await expect.poll(() => lignesTableau(tel)).toContain(sienne);
      for (const autre of autres) expect(await lignesTableau(tel), `${nom} : ${autre}`).not.toContain(autre);
    }

    // A work on another property is refused by the server with its own sentence; nothing reaches the owner.
    await tel.getByRole("button", { name: "Ajouter Chantier entretien" }).click();
    await champ(tel, "Code bien *").fill(AUTRES_BIENS[0]);
    await champ(tel, "Artisan / Société *").fill("Toiture Ngoma");
    await champ(tel, "Jours / Lots *").fill("1");
    await tel.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await expect.poll(() => messageBarre(tel).textContent()).toBe(REFUS_HORS_PERIMETRE);
    // The same work on its own property goes through.
    await champ(tel, "Code bien *").fill(BIEN_CONFIE);
    await tel.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await expect.poll(() => messageBarre(tel).textContent()).toBe("Enregistrement créé avec succès.");

    // Within an exchange the owner's device holds the accepted work, and only it; then sharing stops.
    // (The owner's open list reads again when it is opened again.)
    await expect
      .poll(
        async () => {
          await naviguer(page, "Accueil");
          await ouvrirModule(page, "Travaux", "Travaux, entretien et artisans");
          return page.locator(".ecran-module tbody tr", { hasText: "Toiture Ngoma" }).allTextContents();
        },
        { timeout: 15_000 },
      )
      .toEqual([expect.stringContaining(BIEN_CONFIE)]);
    await naviguer(page, "Équipe");
    await page.getByRole("button", { name: "Arrêter le partage Wi-Fi" }).click();
    await page.getByText("Serveur Wi-Fi arrêté").waitFor();

    expect(erreurs).toEqual([]);
    expect(telephone.erreurs).toEqual([]);
    await telephone.contexte.close();
    await proprietaire.close();
  });

  it("un loyer encaissé sur le téléphone arrive sur l'appareil du propriétaire, au nom du collaborateur", async () => {
    const proprietaire = await nouveauContexte(env.navigateur);
    await hote.brancher(proprietaire);
    const { page, erreurs } = await ouvrirApplication(proprietaire, env.serveur.url);
    const code = await confierUnBien(page, "ines");

    // The owner prepares the month from the leases: one receipt per running lease.
    await naviguer(page, "Accueil");
    await ouvrirModule(page, "Locations", "Locations, baux et loyers");
    await page.getByRole("button", { name: "Préparer les quittances du mois" }).click();
    const preparation = page.getByRole("dialog", { name: "Préparer les quittances du mois" });
    await preparation.getByRole("button", { name: "Créer les quittances" }).click();
    await expect.poll(() => messageBarre(page).textContent()).toMatch(/^3 quittances créées pour /);

    // On the phone, the receipt of a tenant of the property it was given is collected in cash.
    const telephone = await ouvrirTelephone(code);
    const tel = telephone.page;
    await moduleSurTelephone(tel, "Locations", "Locations, baux et loyers");
    const numero = await encaisserSurTelephone(tel, "Mabiala");
    await expect
      .poll(() => messageBarre(tel).textContent())
      .toBe("Encaissement de 110 000 FCFA enregistré (loyer soldé).");

    // Within an exchange the owner's device holds the payment on the receipt's sheet, under its collector.
    await expect
      .poll(
        async () => {
          await naviguer(page, "Accueil");
          await ouvrirModule(page, "Locations", "Locations, baux et loyers");
          await page.locator(".ecran-module").getByRole("searchbox").fill(numero);
          await page.getByRole("button", { name: `Actions pour ${numero}` }).click();
          await page
            .getByRole("dialog", { name: `Actions — ${numero}` })
            .getByRole("button", { name: "Ouvrir la fiche détaillée" })
            .click();
          return page.getByRole("region", { name: "Paiements de la quittance" }).textContent();
        },
        { timeout: 20_000 },
      )
      .toMatch(/110\s000 FCFA.*ines$/);

    expect(erreurs).toEqual([]);
    expect(telephone.erreurs).toEqual([]);
    await telephone.contexte.close();
    await proprietaire.close();
  });
});
