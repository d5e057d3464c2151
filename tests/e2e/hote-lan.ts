// The desktop host's LAN commands answered by build/vantro-lan, for a page driven by Playwright: the page
// gets window.__VANTRO_HOTE__.appeler(nom, args) as the desktop host injects it, and each call becomes one
// JSON line on the server's standard input. The server listens on 127.0.0.1 only.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import type { BrowserContext } from "playwright-core";

const RACINE = resolve(import.meta.dirname, "../..");

export interface HoteLan {
  port: number;
  url: string;
  appeler(nom: string, args?: Record<string, unknown>): Promise<{ ok?: unknown; erreur?: string }>;
  /** Gives the pages of the context the host's command bridge. */
  brancher(contexte: BrowserContext): Promise<void>;
  arreter(): Promise<void>;
}

async function portLibre(): Promise<number> {
  const s = createServer();
  await new Promise<void>((ok) => s.listen(0, "127.0.0.1", ok));
  const adresse = s.address();
  await new Promise<void>((ok) => s.close(() => ok()));
  return typeof adresse === "object" && adresse ? adresse.port : 0;
}

/** Starts vantro-lan, then stops its server so that the page starts it as the owner would. */
export async function demarrerHoteLan(dossierEtat: string): Promise<HoteLan> {
  const port = await portLibre();
  const processus: ChildProcessWithoutNullStreams = spawn(
    join(RACINE, "build/vantro-lan"),
    [
      "--port",
      String(port),
      "--ecoute",
      "127.0.0.1",
      "--ip-lan",
      "127.0.0.1",
      "--etat",
      join(dossierEtat, "wifi_state.json"),
      "--dist",
      join(RACINE, "dist"),
    ],
    { stdio: ["pipe", "pipe", "pipe"] },
  );
  const lignes = createInterface({ input: processus.stdout });
  const attentes: ((ligne: string) => void)[] = [];
  lignes.on("line", (l) => attentes.shift()?.(l));
  const prochaineLigne = () => new Promise<string>((ok) => attentes.push(ok));
  await prochaineLigne(); // the status printed at start
  // One command at a time: answers come back in the order of the lines.
  let file = Promise.resolve();
  const appeler = (nom: string, args: Record<string, unknown> = {}) => {
    // The host's port is the one of this test, whatever the page asks for.
    const complet = nom === "demarrer_serveur_wifi" ? { ...args, port } : args;
    const reponse = file.then(async () => {
      const suivante = prochaineLigne();
      processus.stdin.write(`${JSON.stringify({ ...complet, commande: nom })}\n`);
      return JSON.parse(await suivante) as { ok?: unknown; erreur?: string };
    });
    file = reponse.then(
      () => undefined,
      () => undefined,
    );
    return reponse;
  };
  await appeler("arreter_serveur_wifi");
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    appeler,
    async brancher(contexte) {
      await contexte.exposeFunction("__vantroLan", (nom: string, args: Record<string, unknown>) =>
        appeler(nom, args),
      );
      await contexte.addInitScript(() => {
        const w = window as unknown as {
          __vantroLan: (n: string, a: unknown) => Promise<{ ok?: unknown; erreur?: string }>;
          __VANTRO_HOTE__?: unknown;
        };
        const appelerHote = async (nom: string, args: unknown) => {
          const r = await w.__vantroLan(String(nom), args === undefined ? {} : args);
          if (r.erreur !== undefined) throw new Error(r.erreur);
          return r.ok;
        };
        Object.defineProperty(window, "__VANTRO_HOTE__", { value: Object.freeze({ appeler: appelerHote }) });
      });
    },
    async arreter() {
      processus.stdin.end();
      await new Promise((ok) => processus.once("exit", ok));
    },
  };
}
