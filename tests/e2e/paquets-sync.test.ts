// Sync packages between two browser profiles that never meet: export, import, the conflict dialog.
import { afterAll, beforeAll, expect, it } from "vitest";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre } from "./parcours";

const env = environnementNavigateur();
let dossier: string;
beforeAll(async () => {
  dossier = await mkdtemp(join(tmpdir(), "vantro-paquets-"));
});
afterAll(async () => {
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const BIENS = "Biens, lots et titres fonciers";
const champ = (page: Page, libelle: string) => page.locator("main form").getByLabel(libelle, { exact: true });
const liste = (page: Page) => page.locator(".ecran-module");

async function chercherBien(page: Page, code: string) {
  await page.getByRole("searchbox", { name: `Rechercher dans ${BIENS}` }).fill(code);
  await expect.poll(() => liste(page).locator("tbody tr[data-ligne]").count()).toBe(1);
}

async function renommerBien(page: Page, code: string, nom: string) {
  await chercherBien(page, code);
  await liste(page).getByRole("button", { name: "Modifier" }).click();
  await champ(page, "Nom du bien *").fill(nom);
  await page.getByRole("button", { name: "Mettre à jour" }).click();
  await expect.poll(() => messageBarre(page).textContent()).toBe("Modifications enregistrées.");
}

async function supprimerBien(page: Page, code: string) {
  await chercherBien(page, code);
  await liste(page).getByRole("button", { name: "Ouvrir" }).click();
  await page.getByRole("button", { name: "Supprimer" }).click();
  await page
    .getByRole("dialog", { name: "Confirmer la suppression" })
    .getByRole("button", { name: "Confirmer la suppression" })
    .click();
  await expect.poll(() => messageBarre(page).textContent()).toBe("1 élément(s) supprimé(s) définitivement.");
}

/** A screen through the desktop side bar, down to one of its headings. */
async function ouvrir(page: Page, entree: string, titre = entree, niveau?: number) {
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: entree, exact: true })
    .click();
  await page.getByRole("heading", { name: titre, level: niveau ?? 1 }).waitFor();
}
const ouvrirEquipe = (page: Page) => ouvrir(page, "Équipe", "Comptes de l'appareil", 2);

async function importer(page: Page, fichier: string) {
  const [selecteur] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.getByRole("button", { name: "Importer paquet sync (.json)" }).click(),
  ]);
  await selecteur.setFiles(fichier);
}

const PHRASE = "cour de Poto-Poto";

/** An encrypted package asks for its pass phrase before anything is imported. */
async function importerChiffre(page: Page, fichier: string, phrase = PHRASE) {
  await importer(page, fichier);
  const dialogue = page.getByRole("dialog", { name: "Importer un paquet chiffré" });
  await dialogue.getByLabel("Phrase secrète *", { exact: true }).fill(phrase);
  await dialogue.getByRole("button", { name: "Déchiffrer et importer" }).click();
  if (phrase === PHRASE) await dialogue.waitFor({ state: "detached" });
  return dialogue;
}

// The Équipe screen's one message box, near its top.
const messageEquipe = (page: Page) => page.locator(".equipe .barre-message-texte").first();

it("un paquet exporté sur un appareil se fusionne sur l'autre et ses conflits se règlent dans le dialogue", async () => {
  const a = await demarrerAvecExemples(env, "bureau");
  const b = await demarrerAvecExemples(env, "bureau");

  // Device A changes two properties and deletes a third, then exports.
  await ouvrir(a.page, BIENS);
  await renommerBien(a.page, "KLV-2026-001", "Villa A");
  await renommerBien(a.page, "KLV-2026-002", "Studio A");
  await supprimerBien(a.page, "KLV-2026-003");
  await ouvrirEquipe(a.page);
  await a.page.getByRole("button", { name: "Exporter paquet sync (.json)" }).click();
  const exportation = a.page.getByRole("dialog", { name: "Exporter un paquet de synchronisation" });
  await exportation.getByLabel("Phrase secrète *", { exact: true }).fill(PHRASE);
  await exportation.getByLabel("Confirmer la phrase secrète *").fill(PHRASE);
  const [telechargement] = await Promise.all([
    a.page.waitForEvent("download"),
    exportation.getByRole("button", { name: "Chiffrer et enregistrer" }).click(),
  ]);
  expect(telechargement.suggestedFilename()).toMatch(/^sync-klv-\d+\.json$/);
  const fichier = join(dossier, telechargement.suggestedFilename());
  await telechargement.saveAs(fichier);
  await expect
    .poll(() => messageEquipe(a.page).textContent())
    .toMatch(/^Paquet de synchronisation exporté \(incluant 1 suppression\(s\)\)\. Fichier « sync-klv-/);

  // Device B changes the same two properties its own way and deletes a rent receipt.
  await ouvrir(b.page, BIENS);
  await renommerBien(b.page, "KLV-2026-001", "Villa B");
  await renommerBien(b.page, "KLV-2026-002", "Studio B");
  await ouvrir(b.page, "Locations, baux et loyers");
  await liste(b.page).locator("tbody tr[data-ligne]").first().getByRole("button", { name: "Ouvrir" }).click();
  await b.page.getByRole("button", { name: "Supprimer" }).click();
  await b.page
    .getByRole("dialog", { name: "Confirmer la suppression" })
    .getByRole("button", { name: "Confirmer la suppression" })
    .click();
  await expect
    .poll(() => messageBarre(b.page).textContent())
    .toBe("1 élément(s) supprimé(s) définitivement.");

  // Anything that is not a package is refused and changes nothing.
  await ouvrirEquipe(b.page);
  const pasJson = join(dossier, "pas-json.json");
  await writeFile(pasJson, "{ pas du json");
  await importer(b.page, pasJson);
  await expect.poll(() => messageEquipe(b.page).textContent()).toBe("Fichier de synchronisation invalide.");
  // Tenants' names never travel in clear; a wrong pass phrase is refused in the dialog.
  expect(await readFile(fichier, "utf8")).not.toContain("Villa A");
  const refus = await importerChiffre(b.page, fichier, "cour de Poto-Poto!");
  await refus.getByText("Phrase secrète incorrecte ou paquet de synchronisation invalide.").waitFor();
  await refus.getByRole("button", { name: "Annuler" }).click();

  await importerChiffre(b.page, fichier);
  await expect
    .poll(() => messageEquipe(b.page).textContent())
    .toBe("Synchronisation : 0 ajouté(s), 0 mis à jour, 1 supprimé(s), 2 conflit(s) à arbitrer.");
  const dialogue = b.page.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });
  await dialogue.getByRole("heading", { name: "Conflit de synchronisation (2 restants)" }).waitFor();
  // Back drops the pending conflicts like "Reporter"; importing again brings them back.
  await b.page.goBack();
  await dialogue.waitFor({ state: "detached" });
  await importerChiffre(b.page, fichier);
  await expect
    .poll(() => messageEquipe(b.page).textContent())
    .toBe("Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 2 conflit(s) à arbitrer.");
  await dialogue.getByRole("heading", { name: "Conflit de synchronisation (2 restants)" }).waitFor();
  await dialogue.getByText("Conflit paquet local (.json)").waitFor();
  await dialogue.getByText("Fiche KLV-2026-001").waitFor();
  const surlignees = dialogue.locator("tr.conflit-difference");
  await expect.poll(() => surlignees.allTextContents()).toEqual(["Nom du bienVilla BVilla A"]);
  expect(
    await surlignees
      .locator("td")
      .first()
      .evaluate((td) => getComputedStyle(td).backgroundColor),
  ).toBe("rgba(217, 119, 6, 0.12)");

  await dialogue.getByRole("button", { name: "Garder ma version locale" }).click();
  await dialogue.getByRole("heading", { name: "Conflit de synchronisation (1 restant)" }).waitFor();
  await expect.poll(() => surlignees.allTextContents()).toEqual(["Nom du bienStudio BStudio A"]);
  await dialogue.getByRole("button", { name: "Prendre la version distante" }).click();
  await dialogue.waitFor({ state: "detached" });
  await b.page.getByText(/^Conflit résolu sur ex-module1 \(version distante appliquée\)\.$/).waitFor();

  // B keeps its villa, takes A's studio, and A's deletion reached it.
  await ouvrir(b.page, BIENS);
  await b.page.getByRole("searchbox", { name: `Rechercher dans ${BIENS}` }).fill("");
  await expect
    .poll(() => liste(b.page).locator("tbody tr[data-ligne]").allTextContents())
    .toEqual([expect.stringContaining("Villa B"), expect.stringContaining("Studio A")]);

  // Everything settled: the same package again changes nothing.
  await ouvrirEquipe(b.page);
  await importerChiffre(b.page, fichier);
  await expect
    .poll(() => messageEquipe(b.page).textContent())
    .toBe("Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
  await expect(b.page.getByRole("dialog").count()).resolves.toBe(0);

  expect([...a.erreurs, ...b.erreurs]).toEqual([]);
  await a.contexte.close();
  await b.contexte.close();
});
