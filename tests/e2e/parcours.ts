// Steps shared by the module and document journeys: the served application and its browser, a fresh owner
// with the examples loaded, opening a module, the module's message bar.
import { afterAll, beforeAll } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { creerCompte } from "./shell-outils";
import {
  demarrerServeurDist,
  nouveauContexte,
  ouvrirApplication,
  ouvrirNavigateur,
  type ServeurDist,
  type Taille,
} from "./outils";

export interface Environnement {
  serveur: ServeurDist;
  navigateur: Browser;
}

/** dist/ served and Chromium started once for the calling file, both stopped after its tests. */
export function environnementNavigateur(): Environnement {
  const env = {} as Environnement;
  beforeAll(async () => {
    env.serveur = await demarrerServeurDist();
    env.navigateur = await ouvrirNavigateur();
  });
  afterAll(async () => {
    await env.navigateur?.close();
    await env.serveur?.arreter();
  });
  return env;
}

export async function chargerExemples(page: Page): Promise<void> {
  const bouton = page.getByRole("button", { name: "Charger des exemples (5 modules)" });
  await bouton.click();
  await bouton.waitFor({ state: "detached" });
}

/** A fresh profile: the owner created through the wizard, the examples of the five modules loaded. */
export async function demarrerAvecExemples(
  env: Environnement,
  taille: Taille,
): Promise<{ contexte: BrowserContext; page: Page; erreurs: string[] }> {
  const contexte = await nouveauContexte(env.navigateur, taille);
  const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
  await creerCompte(page);
  await chargerExemples(page);
  return { contexte, page, erreurs };
}

/** Opens a module from the dashboard's shortcuts (full name on desktop, short name on phones). */
export async function ouvrirModule(page: Page, nomCourt: string, nom: string): Promise<void> {
  await page
    .locator(".acces-rapide")
    .getByRole("button", { name: new RegExp(nomCourt) })
    .click();
  await page.getByRole("heading", { name: nom, level: 1 }).waitFor();
}

export const messageBarre = (page: Page) => page.locator(".ecran-module .barre-message-texte");
