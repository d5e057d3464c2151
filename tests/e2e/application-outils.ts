// Steps shared by the application's end-to-end tests.
import type { Page } from "playwright-core";

export const TITRE_TABLEAU = "Tableau de bord — Mon Entreprise";

/** First run through the wizard's first step only, down to the dashboard. */
export async function creerCompte(page: Page, identifiant = "proprio", pin = "123456"): Promise<void> {
  await page.getByLabel("Identifiant du Propriétaire *").fill(identifiant);
  await page.getByLabel("Code PIN personnel (6 chiffres) *").fill(pin);
  await page.getByLabel("Confirmer le code PIN *").fill(pin);
  await page.getByRole("button", { name: "Créer le compte et démarrer" }).click();
  await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
}
