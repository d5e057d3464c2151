// Secret digests for PINs and passwords. Only the salted PBKDF2 digest is ever stored.
import { empreinteSansWebCrypto } from "./empreinteSansWebCrypto";
import { hexVersOctets, octetsVersHex } from "./hex";

export const ITERATIONS_EMPREINTE = 600_000;
export const OCTETS_SEL = 16;

export { hexVersOctets, octetsVersHex };

export function octetsAleatoires(nombre: number): Uint8Array<ArrayBuffer> {
  const octets = new Uint8Array(nombre);
  crypto.getRandomValues(octets);
  return octets;
}

/** Random bytes as lower-case hexadecimal text, two digits per byte. */
export function selAleatoire(nombreOctets = OCTETS_SEL): string {
  return octetsVersHex(octetsAleatoires(nombreOctets));
}

/**
 * PBKDF2-HMAC-SHA-256 of the secret's UTF-8 bytes: 32 bytes as 64 lower-case hexadecimal characters.
 * WebCrypto where the page has it; elsewhere (plain http on the local network) the same bytes from a worker.
 */
export async function empreinteSecret(
  secret: string,
  selHex: string,
  iterations = ITERATIONS_EMPREINTE,
): Promise<string> {
  if (!globalThis.crypto?.subtle) return empreinteSansWebCrypto({ secret, selHex, iterations });
  const materiau = await crypto.subtle.importKey("raw", new TextEncoder().encode(secret), "PBKDF2", false, [
    "deriveBits",
  ]);
  const bits = await crypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt: hexVersOctets(selHex), iterations },
    materiau,
    256,
  );
  return octetsVersHex(new Uint8Array(bits));
}

/** Keeps the digits only, at most six: what a PIN field accepts as typed. */
export function filtrerPin(saisie: string): string {
  return saisie.replace(/\D/g, "").slice(0, 6);
}

export function estPinValide(pin: string): boolean {
  return /^\d{6}$/.test(pin);
}
