// Random UUIDs (version 4) from the browser's random source. `crypto.randomUUID` exists only in secure
// contexts, and a collaborator's phone opens the page over plain http on the local network: every id and
// `op_uuid` is made here instead.

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, "0"));

/** A random UUID v4 in lower-case canonical form (8-4-4-4-12). */
export function nouvelUuid(): string {
  const o = new Uint8Array(16);
  crypto.getRandomValues(o);
  o[6] = (o[6] & 0x0f) | 0x40; // version 4
  o[8] = (o[8] & 0x3f) | 0x80; // variant 10xx
  let t = "";
  for (let i = 0; i < 16; i++) {
    if (i === 4 || i === 6 || i === 8 || i === 10) t += "-";
    t += HEX[o[i]];
  }
  return t;
}
