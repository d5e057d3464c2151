// Shared pieces of the browser benchmarks: a bundled test page on loopback, the built dist/ check, and the
// machine's load printed beside the figures (they scale with whatever else the machine is doing).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { cpus, loadavg } from "node:os";
import { register } from "node:module";
import { resolve } from "node:path";
import { build } from "esbuild";

export interface PageBanc {
  url: string;
  arreter(): Promise<void>;
}

/** Bundles `entree` (a file of bench/) into one script and serves it in a bare page on 127.0.0.1: a real
 * origin, since IndexedDB is not offered to about:blank. `travailleurs`: worker scripts, path → file. */
export async function servirPageBanc(
  entree: string,
  travailleurs: Record<string, string> = {},
): Promise<PageBanc> {
  const empaqueter = async (fichier: string) =>
    (
      await build({
        entryPoints: [resolve(import.meta.dirname, fichier)],
        bundle: true,
        format: "iife",
        target: "es2022",
        write: false,
        logLevel: "error",
        // Screens pulled in for their drawing bring their style sheets, which a bare page does not need.
        loader: { ".css": "empty" },
      })
    ).outputFiles[0].text;
  // The page's script, and the workers' ones it starts, by path.
  const scripts = new Map([["/banc.js", await empaqueter(entree)]]);
  for (const [chemin, fichier] of Object.entries(travailleurs))
    scripts.set(chemin, await empaqueter(fichier));
  const serveur = createServer((req, res) => {
    const script = scripts.get(req.url ?? "");
    if (script !== undefined) {
      res.writeHead(200, { "Content-Type": "text/javascript; charset=utf-8" }).end(script);
    } else {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end('<!doctype html><meta charset="utf-8"><title>banc</title><script src="/banc.js"></script>');
    }
  });
  await new Promise<void>((ok) => serveur.listen(0, "127.0.0.1", ok));
  const adresse = serveur.address();
  const port = typeof adresse === "object" && adresse ? adresse.port : 0;
  return {
    url: `http://127.0.0.1:${port}/`,
    arreter: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}

/** Stops with a French message when the web application has not been built. */
export function exigerDist(): void {
  if (!existsSync(resolve(import.meta.dirname, "../dist/index.html"))) {
    console.error("dist/ manque : lancez d'abord « npm run build ».");
    process.exit(1);
  }
}

export function chargeMachine(): string {
  return `charge de la machine : ${loadavg()
    .map((c) => c.toFixed(1))
    .join(" / ")} sur ${cpus().length} cœurs`;
}

/**
 * CPU seconds used so far by this process's descendants (the browser and its helpers), from /proc.
 * On a shared machine wall time depends on the neighbours; CPU time much less so.
 */
export function tempsCpuNavigateur(): number {
  const parents = new Map<number, number>();
  const ticks = new Map<number, number>();
  for (const nom of readdirSync("/proc")) {
    if (!/^\d+$/.test(nom)) continue;
    try {
      const stat = readFileSync(`/proc/${nom}/stat`, "utf8");
      const champs = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(nom), Number(champs[1]));
      ticks.set(Number(nom), Number(champs[11]) + Number(champs[12]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const descend = (pid: number): boolean => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p))
      if (p === process.pid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, t] of ticks) if (descend(pid)) total += t;
  return total / 100;
}

/**
 * Runs a browser benchmark: `entree` bundled and served, Chromium started, one page opened on it once the
 * page has set `globalPret`; everything is stopped after `corps`, and a failure ends the process.
 */
export function executerBancPage(
  entree: string,
  globalPret: string,
  corps: (page: import("playwright-core").Page) => Promise<void>,
): void {
  void (async () => {
    const { ouvrirNavigateur } = await import("../tests/e2e/outils");
    const serveur = await servirPageBanc(entree);
    const navigateur = await ouvrirNavigateur();
    try {
      const page = await (await navigateur.newContext({ acceptDownloads: true })).newPage();
      await page.goto(serveur.url);
      await page.waitForFunction((nom) => nom in globalThis, globalPret);
      await corps(page);
    } finally {
      await navigateur.close();
      await serveur.arreter();
    }
  })().catch((e: unknown) => {
    console.error(e);
    process.exit(1);
  });
}

/** Lets Node import modules that bring a style sheet (screens pulled in for their rules): as empty. */
export function ignorerFeuillesDeStyle(): void {
  const crochet = `export async function load(url, contexte, suivant) {
    if (url.endsWith(".css")) return { format: "module", source: "", shortCircuit: true };
    return suivant(url, contexte);
  }`;
  register(`data:text/javascript,${encodeURIComponent(crochet)}`);
}
