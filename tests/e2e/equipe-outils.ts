// The LAN server as collaborators' browsers meet it: build/vantro-lan on 127.0.0.1 with a snapshot written
// here (accounts with PBKDF2 digests, a fresh invitation), driven through its command input.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { pbkdf2Sync, randomBytes } from "node:crypto";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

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
    await writeFile(fichier, JSON.stringify(contenu));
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
