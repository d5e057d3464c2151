// The host's browser window as a user meets it, shared by the Linux build's test and the Windows installer's
// test under wine: the host started with --sans-navigateur prints its address and the browser arguments of
// the fixed origin; Debian's Chromium started with them opens the address, and the page works through the
// host's bridge over HTTP.
import { spawn, type ChildProcess } from "node:child_process";
import { request } from "node:http";
import { createInterface } from "node:readline";
import { existsSync } from "node:fs";
import { expect } from "vitest";
import { chromium, type Browser } from "playwright-core";
import { creerCompte } from "./application-outils";
import { messageBarre, ouvrirModule, chargerExemples } from "./parcours";

export interface HoteLance {
  processus: ChildProcess;
  adresse: string;
  argumentsNavigateur: string[];
  port: number;
  secret: string;
  arreter(): Promise<void>;
}

/** Starts the host; resolves once it printed VANTRO_APP and VANTRO_ARGS. */
export async function lancerHote(
  commande: string,
  args: string[],
  env: NodeJS.ProcessEnv,
): Promise<HoteLance> {
  const processus = spawn(commande, args, { env, stdio: ["pipe", "pipe", "inherit"] });
  const lignes = createInterface({ input: processus.stdout! });
  const lu: Record<string, string> = {};
  await new Promise<void>((ok, ko) => {
    processus.once("exit", (code) => ko(new Error(`l'hôte s'est arrêté (code ${code})`)));
    lignes.on("line", (ligne) => {
      const m = /^(VANTRO_APP|VANTRO_ARGS) (.*)$/.exec(ligne);
      if (m) lu[m[1]] = m[2];
      if (lu.VANTRO_APP && lu.VANTRO_ARGS) ok();
    });
  });
  const argumentsNavigateur = [...lu.VANTRO_ARGS.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  const port = Number(/127\.0\.0\.1:(\d+)/.exec(lu.VANTRO_ARGS)?.[1]);
  const secret = /#vantro-pont=([0-9a-f]{64})$/.exec(lu.VANTRO_APP)?.[1] ?? "";
  return {
    processus,
    adresse: lu.VANTRO_APP,
    argumentsNavigateur,
    port,
    secret,
    arreter: () =>
      new Promise<void>((ok) => {
        if (processus.exitCode !== null) return ok();
        processus.once("exit", () => ok());
        processus.stdin!.end();
      }),
  };
}

/** Debian's Chromium with the host's arguments (the fixed origin mapped to the host's port). */
export function ouvrirNavigateurHote(hote: HoteLance): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...hote.argumentsNavigateur,
    ],
  });
}

/** One raw request to the host on 127.0.0.1, with the headers a foreign page or program would send. */
export function requeteBrute(
  port: number,
  options: { methode?: string; chemin: string; entetes: Record<string, string>; corps?: string },
): Promise<{ statut: number; corps: string }> {
  return new Promise((ok, ko) => {
    const r = request(
      {
        host: "127.0.0.1",
        port,
        method: options.methode ?? "POST",
        path: options.chemin,
        headers: options.entetes,
      },
      (reponse) => {
        let corps = "";
        reponse.setEncoding("utf8");
        reponse.on("data", (d: string) => (corps += d));
        reponse.on("end", () => ok({ statut: reponse.statusCode ?? 0, corps }));
      },
    );
    r.on("error", ko);
    r.end(options.corps ?? "");
  });
}

/** Requests without the secret, from a foreign origin, or for a foreign host name, are all refused. */
export async function verifierRefus(hote: HoteLance): Promise<void> {
  const appel = JSON.stringify({ nom: "etat_serveur_wifi", args: {} });
  const base = {
    Host: "app.vantro.invalid",
    Origin: "http://app.vantro.invalid",
    "Content-Type": "application/json",
    Authorization: `Bearer ${hote.secret}`,
  };
  const sans = (cle: keyof typeof base) =>
    Object.fromEntries(Object.entries(base).filter(([k]) => k !== cle));
  const cas: [string, Record<string, string>, number][] = [
    ["admis", base, 200],
    ["sans secret", sans("Authorization"), 401],
    ["secret faux", { ...base, Authorization: `Bearer ${"0".repeat(64)}` }, 401],
    ["origine étrangère", { ...base, Origin: "http://exemple.invalid" }, 403],
    ["hôte étranger", { ...base, Host: "exemple.invalid", Origin: "http://exemple.invalid" }, 421],
  ];
  for (const [nom, entetes, statut] of cas) {
    const r = await requeteBrute(hote.port, { chemin: "/__vantro/pont", entetes, corps: appel });
    expect(r.statut, nom).toBe(statut);
    expect(JSON.parse(r.corps).ok, nom).toBe(statut === 200);
  }
  const page = await requeteBrute(hote.port, {
    methode: "GET",
    chemin: "/",
    entetes: { Host: "exemple.invalid" },
  });
  expect(page.statut).toBe(421);
}

const champ = (page: import("playwright-core").Page, libelle: string) =>
  page.locator("main form").getByLabel(libelle, { exact: true });

/**
 * The first-run wizard, a record saved, a reload with the data kept, and a PDF saved through the bridge:
 * answers the path the host gave, after checking that `cheminLocal` of it exists.
 */
export async function parcoursFenetre(
  navigateur: Browser,
  hote: HoteLance,
  cheminLocal: (chemin: string) => string,
): Promise<string> {
  const contexte = await navigateur.newContext({ viewport: { width: 1280, height: 800 }, locale: "fr-FR" });
  // Only the fixed origin (mapped by the browser to 127.0.0.1) is reachable: nothing else leaves the page.
  await contexte.route(
    (url) => url.hostname !== "app.vantro.invalid",
    (route) => route.abort(),
  );
  const page = await contexte.newPage();
  const erreurs: string[] = [];
  page.on("pageerror", (e) => erreurs.push(String(e)));
  await page.goto(hote.adresse);
  // The secret leaves the address bar at once.
  await expect.poll(() => page.url()).toBe("http://app.vantro.invalid/");
  expect(await page.evaluate(() => isSecureContext && typeof crypto.subtle?.digest === "function")).toBe(
    true,
  );

  await creerCompte(page);
  await chargerExemples(page);
  await ouvrirModule(page, "Locations", "Locations, baux et loyers");
  const ecran = page.locator(".ecran-module");
  await page.getByRole("button", { name: "Ajouter Quittance loyer" }).click();
  await champ(page, "Date échéance *").fill("05/12/2026");
  await champ(page, "Code bien *").fill("KLV-2026-002");
  await champ(page, "Nom locataire *").fill("Locataire Fenêtre");
  await champ(page, "Téléphone *").fill("+242 06 555 44 33");
  await champ(page, "Mois / Période *").fill("Décembre 2026");
  await champ(page, "Mois facturés *").fill("1");
  await champ(page, "Loyer mensuel (FCFA) *").fill("110000");
  await champ(page, "Montant encaissé (FCFA) *").fill("110000");
  await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
  await expect.poll(() => messageBarre(page).textContent()).toBe("Enregistrement créé avec succès.");

  // A reload keeps the data (IndexedDB of the fixed origin) and the bridge (the secret kept for the tab).
  await page.reload();
  await ouvrirModule(page, "Locations", "Locations, baux et loyers");
  await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("4 éléments");
  await page.getByRole("searchbox", { name: "Rechercher dans Locations, baux et loyers" }).fill("Fenêtre");
  await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("1 élément");
  await ecran.getByRole("button", { name: "Ouvrir" }).click();
  await page.getByRole("heading", { name: /^Fiche Quittance loyer — / }).waitFor();
  await page.getByRole("button", { name: "Exporter PDF" }).click();
  await expect.poll(() => messageBarre(page).textContent()).toMatch(/^Fichier enregistré dans : /);
  const message = (await messageBarre(page).textContent()) ?? "";
  const chemin = /^Fichier enregistré dans : (.+) \(Portrait \(A4 vertical\)\)$/.exec(message)?.[1] ?? "";
  expect(chemin).toMatch(/\.pdf$/);
  expect(existsSync(cheminLocal(chemin)), cheminLocal(chemin)).toBe(true);
  expect(erreurs).toEqual([]);
  await contexte.close();
  return chemin;
}
