// Owner lock, settings, encrypted backup and journal, driven through the built application in Chromium.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { TITRE_TABLEAU } from "./application-outils";
import {
  choisirDansMenuPlus,
  demarrerAvecCompte,
  demarrerAvecExemples,
  environnementNavigateur,
} from "./parcours";
import type { Taille } from "./outils";

const TABLES = [
  "biens_immobiliers",
  "locations_loyers",
  "travaux_entretien",
  "taxes_obligations",
  "tresorerie_propriete",
];

const env = environnementNavigateur();
let dossier: string;
beforeAll(async () => {
  dossier = await mkdtemp(join(tmpdir(), "vantro-protection-"));
});
afterAll(async () => {
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

/** Settings or journal through the menus of the layout in use. */
async function ouvrirEcran(page: Page, taille: Taille, ecran: "parametres" | "journal" | "accueil") {
  if (taille === "telephone") {
    const nom = { parametres: "Paramètres", journal: "Audit SHA-256", accueil: "Tableau de bord" }[ecran];
    await choisirDansMenuPlus(page, nom, true);
    return;
  }
  // Desktop: the header's gear button for settings, the side bar for the rest.
  if (ecran === "parametres") {
    await page.getByRole("banner").getByRole("button", { name: "Paramètres" }).click();
    return;
  }
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: ecran === "journal" ? "Audit" : "Accueil", exact: true })
    .click();
}

async function verrouiller(page: Page, taille: Taille) {
  if (taille === "bureau") {
    await page.getByRole("banner").getByRole("button", { name: "Verrouiller la session" }).click();
    return;
  }
  await choisirDansMenuPlus(page, "Verrouiller");
}

async function saisirPin(page: Page, pin: string) {
  await page.getByLabel("Code PIN (6 chiffres) *").fill(pin);
  await page.getByRole("button", { name: "Déverrouiller l'application" }).click();
}

/** Every module store's records, to compare two devices. */
function lireModules(page: Page): Promise<Record<string, unknown[]>> {
  return page.evaluate(
    (tables) =>
      new Promise((ok, ko) => {
        const req = indexedDB.open("vantro_com_vantro_logivo");
        req.onerror = () => ko(req.error);
        req.onsuccess = () => {
          const tx = req.result.transaction(tables, "readonly");
          const resultat: Record<string, unknown[]> = {};
          for (const t of tables) {
            const r = tx.objectStore(t).getAll();
            r.onsuccess = () => (resultat[t] = r.result);
          }
          tx.oncomplete = () => {
            req.result.close();
            ok(resultat);
          };
        };
      }),
    TABLES,
  );
}

describe.each<Taille>(["bureau", "telephone"])("verrouillage (%s)", (taille) => {
  it("a lock asks for the PIN, a wrong PIN shows its message, a reload keeps the lock", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, taille, "proprio", "246810");

    await page.reload();
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();

    await verrouiller(page, taille);
    await page.getByText("Session verrouillée manuellement.").waitFor();
    await expect(page.getByLabel("Compte *").inputValue()).resolves.toBe("proprio");
    await saisirPin(page, "135790");
    await expect(page.getByRole("alert").textContent()).resolves.toBe(
      "Code PIN incorrect. Veuillez réessayer.",
    );
    await expect(page.getByLabel("Code PIN (6 chiffres) *").inputValue()).resolves.toBe("");

    await page.reload();
    await page
      .getByText("Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.")
      .waitFor();
    await page.getByLabel("Compte *").fill("PROPRIO");
    await saisirPin(page, "246810");
    await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});

describe("paramètres, sauvegarde chiffrée et journal (bureau)", () => {
  it("identity saved is shown in the dashboard title and survives a reload", async () => {
    const { contexte, page, erreurs } = await demarrerAvecCompte(env, "bureau");
    await ouvrirEcran(page, "bureau", "parametres");
    await page.getByLabel("Entreprise *").fill("SCI Les Manguiers");
    await page.getByRole("button", { name: "Enregistrer l'identité" }).click();
    await page.getByText("Identité et préférences documentaires enregistrées.").waitFor();
    await ouvrirEcran(page, "bureau", "accueil");
    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Manguiers" }).waitFor();
    await page.reload();
    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Manguiers" }).waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("a backup exported on one device restores the same records on a fresh one", async () => {
    const { contexte: source, page: a } = await demarrerAvecExemples(env, "bureau");
    await ouvrirEcran(a, "bureau", "parametres");
    await a.getByLabel("Entreprise *").fill("SCI Sauvegardée");
    await a.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }).click();
    const dialogue = a.getByRole("dialog", { name: "Sauvegarde chiffrée AES-256-GCM" });
    await dialogue.getByLabel("Phrase secrète *", { exact: true }).fill("court");
    await dialogue.getByRole("button", { name: "Chiffrer et enregistrer" }).click();
    await expect(dialogue.getByRole("alert").textContent()).resolves.toBe(
      "La phrase secrète doit contenir au moins 6 caractères.",
    );
    await dialogue.getByLabel("Phrase secrète *", { exact: true }).fill("phrase très secrète");
    await dialogue.getByLabel("Confirmer la phrase secrète *").fill("phrase très secrète");
    const [telechargement] = await Promise.all([
      a.waitForEvent("download"),
      dialogue.getByRole("button", { name: "Chiffrer et enregistrer" }).click(),
    ]);
    expect(telechargement.suggestedFilename()).toMatch(/^klv-sauvegarde-\d+\.vantro\.json$/);
    const fichier = join(dossier, telechargement.suggestedFilename());
    await telechargement.saveAs(fichier);
    await a.getByText(/^Sauvegarde chiffrée AES-256-GCM créée\./).waitFor();
    const attendu = await lireModules(a);
    expect(Object.values(attendu).map((l) => l.length)).toEqual([3, 3, 3, 3, 3]);

    const { contexte: cible, page: b, erreurs } = await demarrerAvecCompte(env, "bureau", "second", "654321");
    await ouvrirEcran(b, "bureau", "parametres");
    const choisir = async () => {
      const [selecteur] = await Promise.all([
        b.waitForEvent("filechooser"),
        b.getByRole("button", { name: "Restaurer sauvegarde" }).click(),
      ]);
      await selecteur.setFiles(fichier);
    };
    await choisir();
    const restauration = b.getByRole("dialog", { name: "Sauvegarde chiffrée AES-256-GCM" });
    await restauration.getByText("Restaurer une sauvegarde chiffrée").waitFor();
    await restauration
      .getByText("Toutes les données de cet appareil seront remplacées par celles de la sauvegarde.")
      .waitFor();
    await restauration.getByRole("button", { name: "Remplacer les données" }).click();
    await restauration.getByLabel("Phrase secrète *", { exact: true }).fill("phrase très secrètE");
    await restauration.getByRole("button", { name: "Déchiffrer et restaurer" }).click();
    await expect(restauration.getByRole("alert").textContent()).resolves.toBe(
      "Phrase secrète incorrecte ou fichier de sauvegarde invalide.",
    );
    expect(Object.values(await lireModules(b)).flat()).toEqual([]);

    await restauration.getByLabel("Phrase secrète *", { exact: true }).fill("phrase très secrète");
    await restauration.getByRole("button", { name: "Déchiffrer et restaurer" }).click();
    // The backup brought its own accounts, without the one signed in here: its rights end with it, and
    // the backup's owner signs in.
    await b
      .getByText(
        "Sauvegarde restaurée : votre compte n'en fait pas partie. Connectez-vous avec un compte de la sauvegarde.",
      )
      .waitFor();
    expect(await lireModules(b)).toEqual(attendu);
    await b.getByLabel("Compte *").fill("proprio");
    await saisirPin(b, "123456");
    await ouvrirEcran(b, "bureau", "accueil");
    await b.getByRole("heading", { name: "Tableau de bord — SCI Sauvegardée" }).waitFor();
    expect(erreurs).toEqual([]);
    await source.close();
    await cible.close();
  });

  it("the journal verifies intact, then reports the position of an entry changed in the database", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, "bureau");
    await ouvrirEcran(page, "bureau", "parametres");
    await page.getByRole("button", { name: "Enregistrer l'identité" }).click();
    await page.getByText("Identité et préférences documentaires enregistrées.").waitFor();

    await ouvrirEcran(page, "bureau", "journal");
    await page.getByRole("heading", { name: "Journal d'audit chaîné (SHA-256)" }).waitFor();
    await expect.poll(() => page.getByRole("row").count()).toBe(4);
    const verifier = page.getByRole("button", { name: "Vérifier l'intégrité SHA-256" });
    await verifier.click();
    await page.getByText("Chaîne SHA-256 intacte (3 entrées).").waitFor();

    // The second entry in time order (the examples) is altered behind the application's back.
    await page.evaluate(
      () =>
        new Promise<void>((ok, ko) => {
          const req = indexedDB.open("vantro_com_vantro_logivo");
          req.onsuccess = () => {
            const tx = req.result.transaction("journal", "readwrite");
            const lecture = tx.objectStore("journal").index("horodatage").getAll();
            lecture.onsuccess = () => {
              const entree = lecture.result[1];
              tx.objectStore("journal").put({ ...entree, details: "nb=0" });
            };
            tx.oncomplete = () => {
              req.result.close();
              ok();
            };
            tx.onerror = () => ko(tx.error);
          };
        }),
    );
    await verifier.click();
    await page.getByText("Anomalie détectée à l'index 1.").waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
