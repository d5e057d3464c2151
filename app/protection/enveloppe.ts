// Encrypted backup file: AES-256-GCM under a PBKDF2-HMAC-SHA-256 key derived from the pass phrase.
import { ITERATIONS_EMPREINTE, octetsAleatoires } from "../comptes/crypto";

export interface EnveloppeSauvegarde {
  version: 1;
  algorithme: "AES-256-GCM";
  kdf: "PBKDF2-SHA-256";
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

export const LONGUEUR_MIN_PHRASE = 6;
export const ERREUR_PHRASE_COURTE = "La phrase de sauvegarde doit contenir au moins 6 caractères.";
/** A file cannot make the derivation run for hours: beyond this count it is refused as invalid. */
export const ITERATIONS_MAX = 10_000_000;

export async function deriverCleSauvegarde(
  phrase: string,
  sel: Uint8Array<ArrayBuffer>,
  iterations = ITERATIONS_EMPREINTE,
): Promise<CryptoKey> {
  const materiau = await crypto.subtle.importKey("raw", new TextEncoder().encode(phrase), "PBKDF2", false, [
    "deriveKey",
  ]);
  return crypto.subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: sel, iterations },
    materiau,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

export async function chiffrerSauvegarde(
  chargeUtile: unknown,
  phrase: string,
  iterations = ITERATIONS_EMPREINTE,
): Promise<EnveloppeSauvegarde> {
  if (!phrase || phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(ERREUR_PHRASE_COURTE);
  const sel = octetsAleatoires(16);
  const iv = octetsAleatoires(12);
  const cle = await deriverCleSauvegarde(phrase, sel, iterations);
  const clair = new TextEncoder().encode(JSON.stringify(chargeUtile));
  const chiffre = await crypto.subtle.encrypt({ name: "AES-GCM", iv, tagLength: 128 }, cle, clair);
  return {
    version: 1,
    algorithme: "AES-256-GCM",
    kdf: "PBKDF2-SHA-256",
    iterations,
    sel: Array.from(sel),
    iv: Array.from(iv),
    donnees: Array.from(new Uint8Array(chiffre)),
  };
}

function listeOctets(valeur: unknown, longueur?: number): Uint8Array<ArrayBuffer> {
  if (
    !Array.isArray(valeur) ||
    (longueur !== undefined && valeur.length !== longueur) ||
    !valeur.every((o) => Number.isInteger(o) && o >= 0 && o <= 255)
  ) {
    throw new Error("Enveloppe de sauvegarde invalide.");
  }
  return Uint8Array.from(valeur as number[]);
}

/** Decrypts and parses the payload; a wrong pass phrase or altered bytes fail the tag check and throw. */
export async function dechiffrerSauvegarde(
  enveloppe: unknown,
  phrase: string,
): Promise<Record<string, unknown>> {
  if (!enveloppe || typeof enveloppe !== "object") throw new Error("Enveloppe de sauvegarde invalide.");
  const e = enveloppe as Record<string, unknown>;
  const sel = listeOctets(e.sel);
  const iv = listeOctets(e.iv);
  const donnees = listeOctets(e.donnees);
  const iterations = e.iterations === undefined || e.iterations === 0 ? ITERATIONS_EMPREINTE : e.iterations;
  if (
    typeof iterations !== "number" ||
    !Number.isInteger(iterations) ||
    iterations < 1 ||
    iterations > ITERATIONS_MAX
  ) {
    throw new Error("Enveloppe de sauvegarde invalide.");
  }
  const cle = await deriverCleSauvegarde(phrase, sel, iterations);
  const clair = await crypto.subtle.decrypt({ name: "AES-GCM", iv, tagLength: 128 }, cle, donnees);
  const chargeUtile: unknown = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(clair));
  if (!chargeUtile || typeof chargeUtile !== "object" || Array.isArray(chargeUtile)) {
    throw new Error("Contenu de sauvegarde invalide.");
  }
  return chargeUtile as Record<string, unknown>;
}

/** Two-space indentation: each byte of the three lists stands on its own line. */
export function serialiserEnveloppe(enveloppe: EnveloppeSauvegarde): string {
  return JSON.stringify(enveloppe, null, 2);
}

export function nomFichierSauvegarde(ms: number): string {
  return `klv-sauvegarde-${ms}.vantro.json`;
}
