// PBKDF2-HMAC-SHA-256 in plain JavaScript, for pages without WebCrypto: a phone opens the collaborator's
// page over plain http on the local network, and `crypto.subtle` exists only in secure contexts.
// Same inputs, same bytes as WebCrypto's deriveBits (UTF-8 secret, salt decoded from hexadecimal, 256 bits).
import { pbkdf2, pbkdf2Async } from "@noble/hashes/pbkdf2.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { hexVersOctets, octetsVersHex } from "./hex";

export interface DemandeEmpreinte {
  secret: string;
  selHex: string;
  iterations: number;
}

/** Blocks for the whole computation: for a worker. */
export function empreinteLogicielle(d: DemandeEmpreinte): string {
  const octets = pbkdf2(sha256, new TextEncoder().encode(d.secret), hexVersOctets(d.selHex), {
    c: d.iterations,
    dkLen: 32,
  });
  return octetsVersHex(octets);
}

/** Gives the page back every few milliseconds: the last resort where no worker can start. */
export async function empreinteLogicielleAsync(d: DemandeEmpreinte): Promise<string> {
  const octets = await pbkdf2Async(sha256, new TextEncoder().encode(d.secret), hexVersOctets(d.selHex), {
    c: d.iterations,
    dkLen: 32,
    asyncTick: 10,
  });
  return octetsVersHex(octets);
}
