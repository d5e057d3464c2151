// Bytes ↔ lower-case hexadecimal, shared by the WebCrypto path and the worker's, so both read a salt alike.

export function octetsVersHex(octets: Uint8Array): string {
  let texte = "";
  for (const o of octets) texte += o.toString(16).padStart(2, "0");
  return texte;
}

export function hexVersOctets(hex: string): Uint8Array<ArrayBuffer> {
  const octets = new Uint8Array(Math.floor(hex.length / 2));
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}
