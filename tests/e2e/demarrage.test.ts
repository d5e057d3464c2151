import { describe, expect, it } from "vitest";
import { environnementNavigateur, ouvrirSession } from "./parcours";

describe("démarrage dans un navigateur ordinaire", () => {
  const env = environnementNavigateur();

  it.each(["bureau", "telephone"] as const)("la page se charge sans erreur (%s)", async (taille) => {
    const { contexte, page, erreurs } = await ouvrirSession(env, taille);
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
