// SHA-256 for checking many short texts in a row (the journal's chained contents): one set of buffers
// reused from text to text, and the digest compared with the expected hexadecimal text without building
// a new one. Same algorithm as any SHA-256; the journal's tests check it against the standard digests.

const K = new Int32Array([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
  0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
  0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
  0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
  0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
  0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
  0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
  0xc67178f2,
]);
const INITIAL = new Int32Array([
  0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
]);

/** Each byte's two hexadecimal digits: a digest is written byte by byte, with no conversion. */
const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, "0"));

/** Reusable SHA-256 state. Not reentrant: one checker per loop. */
export class VerificateurSha256 {
  private octets = new Uint8Array(1024);
  private vue = new DataView(this.octets.buffer);
  private readonly w = new Int32Array(64);
  private readonly h = new Int32Array(8);
  private readonly encodeur = new TextEncoder();

  /** Digest of the UTF-8 text, left in `h`. */
  private condenser(texte: string): void {
    // A UTF-16 unit takes at most 3 UTF-8 bytes; 72 more for the padding and the length.
    const besoin = texte.length * 3 + 72;
    if (besoin > this.octets.length) {
      this.octets = new Uint8Array(besoin * 2);
      this.vue = new DataView(this.octets.buffer);
    }
    const octets = this.octets;
    const n = this.encodeur.encodeInto(texte, octets).written;
    const blocs = ((n + 8) >> 6) + 1;
    const fin = blocs * 64;
    octets[n] = 0x80;
    octets.fill(0, n + 1, fin - 8);
    this.vue.setUint32(fin - 8, Math.floor(n / 0x20000000));
    this.vue.setUint32(fin - 4, (n << 3) >>> 0);
    const h = this.h;
    const w = this.w;
    h.set(INITIAL);
    for (let bloc = 0; bloc < fin; bloc += 64) {
      for (let i = 0; i < 16; i++) w[i] = this.vue.getInt32(bloc + 4 * i);
      for (let i = 16; i < 64; i++) {
        const a = w[i - 15];
        const b = w[i - 2];
        const s0 = ((a >>> 7) | (a << 25)) ^ ((a >>> 18) | (a << 14)) ^ (a >>> 3);
        const s1 = ((b >>> 17) | (b << 15)) ^ ((b >>> 19) | (b << 13)) ^ (b >>> 10);
        w[i] = (w[i - 16] + s0 + w[i - 7] + s1) | 0;
      }
      let a = h[0];
      let b = h[1];
      let c = h[2];
      let d = h[3];
      let e = h[4];
      let f = h[5];
      let g = h[6];
      let hh = h[7];
      for (let i = 0; i < 64; i++) {
        const S1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
        const t1 = (hh + S1 + ((e & f) ^ (~e & g)) + K[i] + w[i]) | 0;
        const S0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
        const t2 = (S0 + ((a & b) ^ (a & c) ^ (b & c))) | 0;
        hh = g;
        g = f;
        f = e;
        e = (d + t1) | 0;
        d = c;
        c = b;
        b = a;
        a = (t1 + t2) | 0;
      }
      h[0] = (h[0] + a) | 0;
      h[1] = (h[1] + b) | 0;
      h[2] = (h[2] + c) | 0;
      h[3] = (h[3] + d) | 0;
      h[4] = (h[4] + e) | 0;
      h[5] = (h[5] + f) | 0;
      h[6] = (h[6] + g) | 0;
      h[7] = (h[7] + hh) | 0;
    }
  }

  /** 64 lower-case hexadecimal characters. */
  hex(texte: string): string {
    this.condenser(texte);
    let s = "";
    for (let i = 0; i < 8; i++) {
      const v = this.h[i];
      s += HEX[(v >>> 24) & 0xff] + HEX[(v >>> 16) & 0xff] + HEX[(v >>> 8) & 0xff] + HEX[v & 0xff];
    }
    return s;
  }

  /** Whether the text's digest is exactly `attendu` (64 lower-case hexadecimal characters). */
  egal(texte: string, attendu: unknown): boolean {
    if (typeof attendu !== "string" || attendu.length !== 64 || !/^[0-9a-f]{64}$/.test(attendu)) return false;
    this.condenser(texte);
    for (let i = 0; i < 8; i++) {
      if (parseInt(attendu.slice(8 * i, 8 * i + 8), 16) !== this.h[i] >>> 0) return false;
    }
    return true;
  }
}
