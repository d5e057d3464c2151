// The LAN server as collaborators' browsers meet it: build/vantro-lan on 127.0.0.1 with a snapshot written
// here (accounts with PBKDF2 digests, a fresh invitation), driven through its command input.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { pbkdf2Sync, randomBytes } from "node:crypto";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createServer as createHttpServer, request as requeteHttp } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import type { Browser, BrowserContext, Page, Route } from "playwright-core";
import { reglesAcces } from "../../app/team/reglesAcces";
import { nouveauContexte } from "./outils";

const RACINE = resolve(import.meta.dirname, "../..");
const EXECUTABLE = process.env.VANTRO_LAN ?? join(RACINE, "build/vantro-lan");

/** The digest the browser computes (PBKDF2-HMAC-SHA-256, 600 000 iterations, hexadecimal salt). */
export function empreinte(secret: string, selHex: string): string {
  return pbkdf2Sync(secret, Buffer.from(selHex, "hex"), 600_000, 32, "sha256").toString("hex");
}

export interface CompteEssai {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  motDePasse: string;
  pin: string;
  premier_acces?: boolean;
  actif?: boolean;
}

/** Accounts as the main device stores them: a salt and the digests of the password and PIN. */
export function compteStocke(c: CompteEssai): Record<string, unknown> {
  const sel = randomBytes(16).toString("hex");
  return {
    id: c.id,
    identifiant: c.identifiant,
    nom_complet: c.nom_complet,
    nom_affiche: c.nom_complet,
    role: c.role,
    actif: c.actif ?? true,
    sel_hex: sel,
    pin_hash_hex: empreinte(c.pin, sel),
    mot_de_passe_hash_hex: empreinte(c.motDePasse, sel),
    premier_acces: c.premier_acces ?? false,
    cree_le: "2026-01-01T00:00:00.000Z",
  };
}

export function invitation(code: string, compte: CompteEssai): Record<string, unknown> {
  return {
    code,
    statut: "active",
    expire_le_ms: Date.now() + 15 * 60_000,
    collaborateur_id: compte.id,
    identifiant: compte.identifiant,
  };
}

async function portLibre(): Promise<number> {
  const s = createServer();
  await new Promise<void>((ok) => s.listen(0, "127.0.0.1", ok));
  const adresse = s.address();
  const port = typeof adresse === "object" && adresse ? adresse.port : 0;
  await new Promise<void>((ok) => s.close(() => ok()));
  return port;
}

export interface ServeurLan {
  url: string;
  /** Runs one command line and answers its JSON reply. */
  commande(c: Record<string, unknown>): Promise<Record<string, unknown>>;
  /** Stops the process (the state file stays, as after a real stop). */
  arreter(): Promise<void>;
  /** Starts it again on the same port with the same state file. */
  redemarrer(snapshot?: unknown): Promise<void>;
  nettoyer(): Promise<void>;
}

/** vantro-lan on 127.0.0.1 serving dist/, with the snapshot given. */
export async function demarrerLan(snapshot: unknown): Promise<ServeurLan> {
  const dossier = await mkdtemp(join(tmpdir(), "vantro-e2e-lan-"));
  const port = await portLibre();
  let processus: ChildProcessWithoutNullStreams | null = null;
  let lignes: AsyncIterator<string> | null = null;

  async function lancer(contenu: unknown) {
    const fichier = join(dossier, "snapshot.json");
    // The main device always publishes what each account may see; a hand-made snapshot gets the same.
    const publie =
      contenu && typeof contenu === "object" && !("regles_acces" in contenu)
        ? { ...contenu, regles_acces: reglesAcces() }
        : contenu;
    await writeFile(fichier, JSON.stringify(publie));
    const p = spawn(EXECUTABLE, [
      "--snapshot",
      fichier,
      "--port",
      String(port),
      "--ecoute",
      "127.0.0.1",
      "--ip-lan",
      "127.0.0.1",
      "--etat",
      join(dossier, "etat", "wifi_state.json"),
      "--dist",
      join(RACINE, "dist"),
    ]);
    processus = p;
    lignes = createInterface({ input: p.stdout })[Symbol.asyncIterator]();
    const statut = JSON.parse((await lignes.next()).value as string) as { port?: number; erreur?: string };
    if (statut.port !== port) throw new Error(`vantro-lan n'a pas démarré : ${JSON.stringify(statut)}`);
  }

  async function arreter() {
    const p = processus;
    if (!p) return;
    processus = null;
    const fin = new Promise<void>((ok) => p.once("exit", () => ok()));
    p.stdin.end();
    await fin;
  }

  await lancer(snapshot);
  return {
    url: `http://127.0.0.1:${port}`,
    async commande(c) {
      if (!processus || !lignes) throw new Error("vantro-lan arrêté");
      processus.stdin.write(`${JSON.stringify(c)}\n`);
      return JSON.parse((await lignes.next()).value as string) as Record<string, unknown>;
    },
    arreter,
    async redemarrer(contenu = snapshot) {
      await lancer(contenu);
    },
    async nettoyer() {
      await arreter();
      await rm(dossier, { recursive: true, force: true });
    },
  };
}

/** The address a phone on the local network would use for the main device. Nothing is ever sent there. */
export const ADRESSE_LAN_FICTIVE = "10.77.77.77";

export interface OrigineLan {
  /** http://10.77.77.77:PORT — an insecure origin, as a phone sees the main device. */
  url: string;
  /** Requests for any other address, refused inside the browser (none expected). */
  refusees: string[];
}

/** One request forwarded to vantro-lan on 127.0.0.1 as it was made: method, headers (Host too), body. */
function transmettre(route: Route, port: number): Promise<void> {
  const demande = route.request();
  return demande.allHeaders().then(
    (entetes) =>
      new Promise<void>((ok) => {
        const corps = demande.postDataBuffer() ?? Buffer.alloc(0);
        const envoyes: Record<string, string> = {};
        for (const [cle, valeur] of Object.entries(entetes)) {
          if (!cle.startsWith(":") && cle !== "transfer-encoding") envoyes[cle] = valeur;
        }
        envoyes.host = `${ADRESSE_LAN_FICTIVE}:${port}`;
        if (corps.length > 0 || !["GET", "HEAD"].includes(demande.method()))
          envoyes["content-length"] = String(corps.length);
        const url = new URL(demande.url());
        const r = requeteHttp(
          {
            host: "127.0.0.1",
            port,
            method: demande.method(),
            path: url.pathname + url.search,
            headers: envoyes,
          },
          (reponse) => {
            const morceaux: Buffer[] = [];
            reponse.on("data", (m: Buffer) => morceaux.push(m));
            reponse.on("end", () => {
              const recus: Record<string, string> = {};
              for (const [cle, valeur] of Object.entries(reponse.headers)) {
                if (valeur !== undefined) recus[cle] = Array.isArray(valeur) ? valeur.join(", ") : valeur;
              }
              route
                .fulfill({ status: reponse.statusCode ?? 502, headers: recus, body: Buffer.concat(morceaux) })
                .then(ok, () => ok());
            });
            reponse.on("error", () => void route.abort("failed").then(ok, () => ok()));
          },
        );
        // The server is stopped: to the page, the network is unreachable.
        r.on("error", () => void route.abort("connectionrefused").then(ok, () => ok()));
        r.end(corps);
      }),
    () => route.abort("failed"),
  );
}

export interface TelephoneLan extends OrigineLan {
  contexte: BrowserContext;
  /** Requests that escaped the routing and reached the guard proxy on 127.0.0.1 (none expected). */
  horsRoute: string[];
  fermer(): Promise<void>;
}

/**
 * A phone's browser context whose page lives at http://10.77.77.77:PORT: every request is routed inside the
 * browser, the fake address's forwarded to vantro-lan on 127.0.0.1, any other refused. Should a request
 * ever escape the routing, the context's proxy is a guard on 127.0.0.1 that records and refuses it: no packet
 * goes to the fake address. Routing turns the browser's HTTP cache off, so revalidation is seen only on
 * 127.0.0.1.
 */
export async function telephoneSurLeReseau(navigateur: Browser, lan: ServeurLan): Promise<TelephoneLan> {
  const horsRoute: string[] = [];
  // The browser's own background traffic (autofill and the like) also meets the guard and is refused;
  // only what was meant for the fake address would be a fault of the routing.
  const garde = createHttpServer((req, res) => {
    const cible = `${req.method ?? ""} ${req.url ?? ""} ${req.headers.host ?? ""}`;
    if (cible.includes(ADRESSE_LAN_FICTIVE)) horsRoute.push(cible);
    res.writeHead(502).end();
  });
  garde.on("connect", (req: { url?: string }, socket: { destroy(): void }) => {
    if ((req.url ?? "").includes(ADRESSE_LAN_FICTIVE)) horsRoute.push(`CONNECT ${req.url ?? ""}`);
    socket.destroy();
  });
  await new Promise<void>((ok) => garde.listen(0, "127.0.0.1", ok));
  const adresse = garde.address();
  const portGarde = typeof adresse === "object" && adresse ? adresse.port : 0;
  const contexte = await nouveauContexte(navigateur, "telephone", {
    proxy: { server: `http://127.0.0.1:${portGarde}`, bypass: "<-loopback>" },
  });
  const port = Number(new URL(lan.url).port);
  const hote = `${ADRESSE_LAN_FICTIVE}:${port}`;
  const refusees: string[] = [];
  await contexte.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.protocol === "http:" && url.host === hote) return transmettre(route, port);
    refusees.push(url.href);
    return route.abort("addressunreachable");
  });
  return {
    contexte,
    url: `http://${hote}`,
    refusees,
    horsRoute,
    async fermer() {
      await contexte.close();
      await new Promise<void>((ok) => garde.close(() => ok()));
    },
  };
}

/** What a phone's browser offers on that origin: no secure context, hence no WebCrypto and no clipboard. */
export function capacitesPage(page: Page) {
  return page.evaluate(() => ({
    isSecureContext: globalThis.isSecureContext,
    subtle: typeof globalThis.crypto.subtle,
    randomUUID: typeof (globalThis.crypto as { randomUUID?: unknown }).randomUUID,
    clipboard: typeof (navigator as { clipboard?: unknown }).clipboard,
  }));
}
