// Random UUIDs (version 4) from the browser's random source. `crypto.randomUUID` exists only in secure
// contexts, and a collaborator's phone opens the page over plain http on the local network: every id and
// `op_uuid` is made here instead.

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, "0"));

// Random bytes drawn 256 ids at a time (a batch makes thousands); each byte is used once.
const RESERVE = new Uint8Array(16 * 256);
let position = RESERVE.length;

/** A random UUID v4 in lower-case canonical form (8-4-4-4-12). */
export function nouvelUuid(): string {
  if (position === RESERVE.length) {
    crypto.getRandomValues(RESERVE);
    position = 0;
  }
  const o = RESERVE;
  const d = position;
  position += 16;
  o[d + 6] = (o[d + 6] & 0x0f) | 0x40; // version 4
  o[d + 8] = (o[d + 8] & 0x3f) | 0x80; // variant 10xx
  let t = "";
  for (let i = 0; i < 16; i++) {
    if (i === 4 || i === 6 || i === 8 || i === 10) t += "-";
    t += HEX[o[d + i]];
  }
  return t;
}
