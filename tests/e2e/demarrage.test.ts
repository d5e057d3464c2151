import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import {
  demarrerServeurDist,
  nouveauContexte,
  ouvrirApplication,
  ouvrirNavigateur,
  type ServeurDist,
} from "./outils";

describe("démarrage dans un navigateur ordinaire", () => {
  let serveur: ServeurDist;
  let navigateur: Browser;
  beforeAll(async () => {
    serveur = await demarrerServeurDist();
    navigateur = await ouvrirNavigateur();
  });
  afterAll(async () => {
    await navigateur?.close();
    await serveur?.arreter();
  });

  it.each(["bureau", "telephone"] as const)("la page se charge sans erreur (%s)", async (taille) => {
    const contexte = await nouveauContexte(navigateur, taille);
    const { page, erreurs } = await ouvrirApplication(contexte, serveur.url);
    await expect(page.title()).resolves.toBe("VANTRO Logivo Pro — Application hors ligne VANTRO");
    await page
      .locator("#racine")
      .getByText(/VANTRO Logivo Pro/)
      .first()
      .waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
