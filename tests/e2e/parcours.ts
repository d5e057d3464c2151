// Steps shared by the browser journeys: the served application and its browser, a fresh profile opened
// (with its owner, with the examples), opening a module, the module's message bar, the phone's Plus menu.
import { afterAll, beforeAll, expect } from "vitest";
import type { Browser, BrowserContext, BrowserContextOptions, Page } from "playwright-core";
import { creerCompte } from "./application-outils";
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
  const bouton = page.getByRole("button", { name: "Charger des exemples (6 modules)" });
  await bouton.click();
  await bouton.waitFor({ state: "detached" });
}

export interface Session {
  contexte: BrowserContext;
  page: Page;
  erreurs: string[];
}

/** The application in a fresh profile, at a named size or with the given context options. */
export async function ouvrirSession(
  env: Environnement,
  taille: Taille | BrowserContextOptions = "bureau",
): Promise<Session> {
  const contexte =
    typeof taille === "string"
      ? await nouveauContexte(env.navigateur, taille)
      : await env.navigateur.newContext(taille);
  const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
  return { contexte, page, erreurs };
}

/** A fresh profile with its owner created through the wizard, down to the dashboard. */
export async function demarrerAvecCompte(
  env: Environnement,
  taille: Taille | BrowserContextOptions = "bureau",
  identifiant?: string,
  pin?: string,
): Promise<Session> {
  const session = await ouvrirSession(env, taille);
  await creerCompte(session.page, identifiant, pin);
  return session;
}

/** A fresh profile: the owner created through the wizard, the examples of the five modules loaded. */
export async function demarrerAvecExemples(
  env: Environnement,
  taille: Taille | BrowserContextOptions,
): Promise<Session> {
  const session = await demarrerAvecCompte(env, taille);
  await chargerExemples(session.page);
  return session;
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

/** A phone's Plus menu, opened from the bottom bar, then one of its entries. */
export async function choisirDansMenuPlus(page: Page, nom: string, exact?: boolean): Promise<void> {
  await page
    .getByRole("navigation", { name: "Navigation mobile" })
    .getByRole("button", { name: "Plus" })
    .click();
  await page.getByRole("navigation", { name: "Menu Plus" }).getByRole("button", { name: nom, exact }).click();
}

/** Shows the one "À encaisser" receipt of a tenant and returns its number. */
export async function quittanceAEncaisser(page: Page, locataire: string): Promise<string> {
  const ecran = page.locator(".ecran-module");
  await ecran.getByRole("searchbox").fill(locataire);
  await ecran.getByRole("combobox", { name: "Filtrer par statut" }).selectOption("À encaisser");
  await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("1 élément");
  return (await ecran.locator("tbody tr td").nth(1).textContent())!.trim();
}

export async function encaisser(page: Page, numero: string, montant?: string): Promise<void> {
  await page.getByRole("button", { name: `Actions pour ${numero}` }).click();
  await page
    .getByRole("dialog", { name: `Actions — ${numero}` })
    .getByRole("button", { name: "Encaisser" })
    .click();
  const dialogue = page.getByRole("dialog", { name: `Encaisser — ${numero}` });
  if (montant) await dialogue.getByRole("textbox", { name: "Montant encaissé (FCFA)" }).fill(montant);
  await dialogue.getByRole("button", { name: "Encaisser" }).click();
  await dialogue.waitFor({ state: "detached" });
}
