// Shared harness of the browser end-to-end tests: dist/ served on 127.0.0.1, Debian's Chromium
// driven by playwright-core (never a downloaded browser).
import { createServer, type Server } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import {
  chromium,
  type Browser,
  type BrowserContext,
  type BrowserContextOptions,
  type Page,
} from "playwright-core";

const DIST = resolve(import.meta.dirname, "../../dist");

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".ttf": "font/ttf",
  ".woff2": "font/woff2",
};

export interface ServeurDist {
  url: string;
  arreter(): Promise<void>;
}

/** Serves dist/ on 127.0.0.1 (random port); unknown paths fall back to index.html like the host does. */
export async function demarrerServeurDist(): Promise<ServeurDist> {
  const serveur: Server = createServer(async (req, res) => {
    const chemin = decodeURIComponent(new URL(req.url ?? "/", "http://127.0.0.1").pathname);
    let fichier = normalize(join(DIST, chemin));
    if (!fichier.startsWith(DIST)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if ((await stat(fichier)).isDirectory()) fichier = join(fichier, "index.html");
    } catch {
      fichier = join(DIST, "index.html");
    }
    try {
      const corps = await readFile(fichier);
      res.writeHead(200, { "Content-Type": TYPES[extname(fichier)] ?? "application/octet-stream" });
      res.end(corps);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((ok) => serveur.listen(0, "127.0.0.1", ok));
  const adresse = serveur.address();
  const port = typeof adresse === "object" && adresse ? adresse.port : 0;
  return {
    url: `http://127.0.0.1:${port}`,
    arreter: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}

/** Debian's Chromium, headless, with no background traffic. */
export function ouvrirNavigateur(): Promise<Browser> {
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
      // The browser's own services (autofill, hints, translation) never reach out: names other than the
      // loopback ones resolve to nothing, so no request can leave the machine.
      "--disable-features=AutofillServerCommunication,OptimizationHints,Translate,MediaRouter",
      "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
    ],
  });
}

export type Taille = "bureau" | "telephone";

/** A fresh profile (its own IndexedDB and storage) at desktop 1280 × 800 or phone 390 × 844 size. */
export async function nouveauContexte(
  navigateur: Browser,
  taille: Taille = "bureau",
  autres: BrowserContextOptions = {},
): Promise<BrowserContext> {
  return navigateur.newContext({
    ...(taille === "bureau"
      ? { viewport: { width: 1280, height: 800 }, acceptDownloads: true, locale: "fr-FR" }
      : {
          viewport: { width: 390, height: 844 },
          isMobile: true,
          hasTouch: true,
          acceptDownloads: true,
          locale: "fr-FR",
        }),
    ...autres,
  });
}

/** Opens the application in a new page of the context and collects the page's uncaught errors. */
export async function ouvrirApplication(
  contexte: BrowserContext,
  url: string,
): Promise<{ page: Page; erreurs: string[] }> {
  const page = await contexte.newPage();
  const erreurs: string[] = [];
  page.on("pageerror", (e) => erreurs.push(String(e)));
  await page.goto(url);
  return { page, erreurs };
}

/**
 * Puts records straight into the application's store of the page, as a long-used installation would hold
 * them (records with their envelope, by store name).
 */
export async function deposerFiches(
  page: Page,
  lot: Record<string, Record<string, unknown>[]>,
): Promise<void> {
  // tsx keeps function names through a helper that the page does not have.
  await page.evaluate("globalThis.__name = (f) => f");
  await page.evaluate(async (parTable) => {
    const base = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open("vantro_com_vantro_logivo");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    await new Promise<void>((ok, ko) => {
      const tx = base.transaction(Object.keys(parTable), "readwrite");
      for (const [table, fiches] of Object.entries(parTable))
        for (const f of fiches) tx.objectStore(table).put(f);
      tx.oncomplete = () => ok();
      tx.onerror = () => ko(tx.error);
    });
    base.close();
    // Written beside the application, as another page of the same base would: it says so the same way.
    const canal = new BroadcastChannel("vantro_com_vantro_logivo_modules");
    canal.postMessage(Object.keys(parTable));
    canal.close();
  }, lot);
}

/** Refuses every request to a host other than 127.0.0.1 and answers the list of the URLs refused. */
export async function refuserHorsBoucleLocale(contexte: BrowserContext): Promise<string[]> {
  const refusees: string[] = [];
  await contexte.route(
    (url) => url.hostname !== "127.0.0.1",
    (route) => {
      refusees.push(route.request().url());
      return route.abort();
    },
  );
  return refusees;
}
