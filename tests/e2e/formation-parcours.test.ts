// Training, help and about in Chromium: practice records kept apart from the real ones, an evaluation
// failed then passed, the certificate viewed and saved as a PDF, and the help opening a module.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre } from "./parcours";

const dossier = mkdtempSync(join(tmpdir(), "vantro-formation-e2e-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const BANNIERE = "Mode formation — Données fictives isolées";
const champ = (page: Page, libelle: string) => page.locator("main form").getByLabel(libelle, { exact: true });
const barreFormation = (page: Page) => page.locator(".ecran-formation .barre-message-texte");
const carte = (page: Page, nom: string) => page.getByRole("region", { name: nom, exact: true });

async function allerA(page: Page, entree: string) {
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: entree })
    .click();
}

/** Answers the open evaluation: the right option for the first `bonnes` questions, a wrong one after. */
async function repondre(page: Page, bonnes: number) {
  const correctes = [0, 1, 1, 0, 1];
  for (let i = 0; i < 5; i++) {
    const choix = i < bonnes ? correctes[i] : (correctes[i] + 1) % 3;
    await page
      .getByRole("group", { name: new RegExp(`^Question ${i + 1}/5 — `) })
      .getByRole("radio")
      .nth(choix)
      .check();
  }
  await page.getByRole("button", { name: "Corriger et noter (/20)" }).click();
}

describe("formation, aide et à propos (navigateur)", () => {
  const env = environnementNavigateur();

  it("s'entraîner : fiches fictives à part, bannière, retour au mode opérationnel", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    await allerA(page, "Formation");
    await page.getByRole("heading", { name: "Formation officielle — VANTRO Logivo Pro" }).waitFor();
    await expect
      .poll(() => page.locator(".ecran-formation > p.muet").textContent())
      .toMatch(
        /^Apprenant : .+ · Progression : 0 module\(s\) réussi\(s\) sur 6 \(seuil de réussite : 14\/20\)\.$/,
      );
    const biens = carte(page, "Biens, lots et titres fonciers");
    await expect
      .poll(() => biens.textContent())
      .toContain("Fiches d'entraînement créées : 0 · Note : À évaluer");
    await expect.poll(() => biens.textContent()).toContain("À commencer");
    await biens.getByRole("button", { name: "S'entraîner en mode formation" }).click();

    await page.getByRole("heading", { name: "Biens, lots et titres fonciers", level: 1 }).waitFor();
    await page.getByText(BANNIERE).waitFor();
    await page.getByText("Aucun élément enregistré dans Biens, lots et titres fonciers.").waitFor();
    await page.getByRole("button", { name: "Ajouter Bien immobilier" }).click();
    await champ(page, "Nom du bien *").fill("Villa d'entraînement");
    await champ(page, "Quartier / Ville *").fill("Poto-Poto");
    await champ(page, "Unités / Lots *").fill("1");
    await champ(page, "Valeur unitaire (FCFA) *").fill("1000");
    await champ(page, "Loyer cible (FCFA) *").fill("1000");
    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await expect.poll(() => messageBarre(page).textContent()).toBe("Enregistrement créé avec succès.");
    await expect.poll(() => page.locator(".ecran-module .entete-module p").textContent()).toBe("1 élément");

    await allerA(page, "Formation");
    await expect.poll(() => biens.textContent()).toContain("Fiches d'entraînement créées : 1 ·");
    await page.getByRole("button", { name: "Revenir au mode opérationnel" }).click();
    await expect.poll(() => page.getByText(BANNIERE).count()).toBe(0);
    await allerA(page, "Biens, lots et titres fonciers");
    const ecran = page.locator(".ecran-module");
    await expect.poll(() => ecran.locator(".entete-module p").textContent()).toMatch(/ \(exemples\)$/);
    await expect.poll(() => ecran.textContent()).not.toContain("Villa d'entraînement");
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("évaluation incomplète, manquée puis réussie ; certificat affiché et enregistré en PDF", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    await allerA(page, "Formation");
    const locations = carte(page, "Locations, baux et loyers");
    await locations.getByRole("button", { name: "Passer l'évaluation (/20)" }).click();
    const formulaire = page.getByRole("region", {
      name: "Évaluation vérifiée — Locations, baux et loyers (notée sur 20)",
    });
    await formulaire.getByRole("radio").first().check();
    await page.getByRole("button", { name: "Corriger et noter (/20)" }).click();
    await expect
      .poll(() => barreFormation(page).textContent())
      .toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
    await expect.poll(() => formulaire.count()).toBe(1);
    await expect.poll(() => locations.textContent()).toContain("À commencer");

    await repondre(page, 3);
    await expect
      .poll(() => barreFormation(page).textContent())
      .toBe("Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.");
    await expect.poll(() => formulaire.count()).toBe(0);
    await expect.poll(() => locations.textContent()).toContain("À reprendre");
    expect(await locations.getByRole("button", { name: "Certificat officiel" }).count()).toBe(0);

    await locations.getByRole("button", { name: "Passer l'évaluation (/20)" }).click();
    await expect.poll(() => barreFormation(page).count()).toBe(0);
    await repondre(page, 4);
    await expect
      .poll(() => barreFormation(page).textContent())
      .toBe(
        "Évaluation réussie pour « Locations, baux et loyers » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !",
      );
    await expect.poll(() => locations.textContent()).toContain("Réussi");
    await expect.poll(() => locations.textContent()).toContain("Note : 16/20");
    await expect
      .poll(() => page.locator(".ecran-formation > p.muet").textContent())
      .toContain("Progression : 1 module(s) réussi(s) sur 6");

    await locations.getByRole("button", { name: "Certificat officiel" }).click();
    const visionneuse = page.getByRole("dialog", { name: "Titre officiel VANTRO" });
    await visionneuse.getByRole("heading", { name: "Certificat de réussite VANTRO" }).waitFor();
    const texte = (await visionneuse.textContent()) ?? "";
    const reference = /Réf\. : (CERT-KLV-MODULE2-\d{4})/.exec(texte)?.[1];
    expect(reference).toBeDefined();
    expect(texte).toContain("CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE");
    expect(texte).toMatch(
      /a réussi le module « Locations, baux et loyers » de VANTRO Logivo Pro avec la note vérifiée de 16\/20\./,
    );
    expect(await visionneuse.getByRole("img", { name: "Cachet officiel VANTRO" }).count()).toBe(1);

    const telechargement = page.waitForEvent("download");
    await visionneuse.getByRole("button", { name: "Télécharger en PDF officiel" }).click();
    const fichier = await telechargement;
    expect(fichier.suggestedFilename()).toBe(`Certificat-VANTRO-${reference}.pdf`);
    const chemin = join(dossier, fichier.suggestedFilename());
    await fichier.saveAs(chemin);
    const pdf = execFileSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" });
    expect(pdf).toContain("CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE");
    expect(pdf).toContain(`Réf. ${reference} · Page 1 / 1`);
    await expect
      .poll(() => barreFormation(page).textContent())
      .toBe(`Fichier « Certificat-VANTRO-${reference}.pdf » téléchargé.`);
    // The download button was disabled while it worked, so the focus fell to the page: Escape still closes.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("Escape");
    await expect.poll(() => visionneuse.count()).toBe(0);
    await locations.getByRole("button", { name: "Certificat officiel" }).click();
    await visionneuse.getByRole("button", { name: "Fermer" }).click();
    await expect.poll(() => visionneuse.count()).toBe(0);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("le guide interactif ouvre un module ; l'écran À propos montre l'identité du produit", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    await page.getByRole("button", { name: "Guide interactif" }).click();
    await page.getByRole("heading", { name: "Aide interactive hors ligne — VANTRO Logivo Pro" }).waitFor();
    const sujets = page.getByRole("group", { name: "Sujets d'aide" });
    expect(await sujets.getByRole("button", { name: "Prise en main" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    await page.getByRole("heading", { name: "1. Travail 100 % hors ligne et données locales" }).waitFor();
    await sujets.getByRole("button", { name: "Locations" }).click();
    await page.getByRole("heading", { name: "Module : Locations, baux et loyers" }).waitFor();
    await page.getByRole("button", { name: "Ouvrir Locations, baux et loyers" }).click();
    await page.getByRole("heading", { name: "Locations, baux et loyers", level: 1 }).waitFor();
    // Back returns to the help, which starts again on its first topic.
    await page.goBack();
    await page.getByRole("heading", { name: "Aide interactive hors ligne — VANTRO Logivo Pro" }).waitFor();
    await expect
      .poll(() => sujets.getByRole("button", { name: "Prise en main" }).getAttribute("aria-pressed"))
      .toBe("true");

    await allerA(page, "À propos");
    await page.getByRole("heading", { name: "À propos — VANTRO Logivo Pro" }).waitFor();
    await page.getByText("Version publique 1.0.1").waitFor();
    const editeur = page.getByRole("article", { name: "Éditeur officiel" });
    expect(await editeur.getByRole("img", { name: "Cachet officiel VANTRO" }).count()).toBe(1);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
