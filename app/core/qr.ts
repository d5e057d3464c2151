// QR Code symbols (invitation links, receipts' check codes), made here with no library and no network:
// model 2, versions 1 to 8, level L, byte mode, mask 000. That is all a short text needs; anything else of the
// standard is left out.

interface Version {
  taille: number;
  donnees: number;
  correctionParBloc: number;
  blocs: number;
  alignements: number[];
}

const VERSIONS: readonly Version[] = [
  { taille: 21, donnees: 19, correctionParBloc: 7, blocs: 1, alignements: [] },
  { taille: 25, donnees: 34, correctionParBloc: 10, blocs: 1, alignements: [6, 18] },
  { taille: 29, donnees: 55, correctionParBloc: 15, blocs: 1, alignements: [6, 22] },
  { taille: 33, donnees: 80, correctionParBloc: 20, blocs: 1, alignements: [6, 26] },
  { taille: 37, donnees: 108, correctionParBloc: 26, blocs: 1, alignements: [6, 30] },
  { taille: 41, donnees: 136, correctionParBloc: 18, blocs: 2, alignements: [6, 34] },
  { taille: 45, donnees: 156, correctionParBloc: 20, blocs: 2, alignements: [6, 22, 38] },
  { taille: 49, donnees: 194, correctionParBloc: 24, blocs: 2, alignements: [6, 24, 42] },
];

/** Level L with mask 000, BCH bits and the standard's XOR mask included. */
export const FORMAT_L_MASQUE_0 = 0x77c4;
const INFORMATION_VERSION: Record<number, number> = { 7: 0x07c94, 8: 0x085bc };
export const OCTETS_MAX = VERSIONS[VERSIONS.length - 1].donnees - 2;

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1; the exponent table is doubled so a sum of logs needs no reduction.
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

function produit(a: number, b: number): number {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

/** Coefficients (highest degree first, leading 1 left out) of the product of (x − α^i), i = 0 … e − 1. */
function generateur(e: number): Uint8Array {
  const g = new Uint8Array(e + 1);
  g[0] = 1;
  for (let i = 0; i < e; i++) {
    // Multiply by (x + α^i): subtraction is addition in GF(2^8).
    for (let j = i + 1; j > 0; j--) g[j] = g[j] ^ produit(g[j - 1], EXP[i]);
  }
  return g.subarray(1);
}

/** Reed–Solomon remainder of the block followed by e zero bytes. */
export function resteReedSolomon(bloc: Uint8Array, e: number): Uint8Array {
  const g = generateur(e);
  const reste = new Uint8Array(e);
  for (const octet of bloc) {
    const facteur = octet ^ reste[0];
    reste.copyWithin(0, 1);
    reste[e - 1] = 0;
    for (let j = 0; j < e; j++) reste[j] ^= produit(g[j], facteur);
  }
  return reste;
}

export interface SymboleQr {
  version: number;
  taille: number;
  /** modules[ligne][colonne], true for dark. */
  modules: boolean[][];
  /** How many bytes of the text the symbol holds (fewer than the text's when it overflowed). */
  octetsCodes: number;
}

function choisirVersion(n: number): number {
  const i = VERSIONS.findIndex((v) => v.donnees >= n + 2);
  return i < 0 ? VERSIONS.length : i + 1;
}

function motsDeDonnees(octets: Uint8Array, capacite: number): Uint8Array {
  const bits: number[] = [];
  const ecrire = (valeur: number, longueur: number) => {
    for (let i = longueur - 1; i >= 0; i--) bits.push((valeur >>> i) & 1);
  };
  ecrire(0b0100, 4);
  ecrire(octets.length, 8);
  for (const o of octets) ecrire(o, 8);
  const maxBits = capacite * 8;
  for (let i = 0; i < 4 && bits.length < maxBits; i++) bits.push(0);
  while (bits.length % 8 !== 0) bits.push(0);
  const mots = new Uint8Array(capacite);
  let n = 0;
  for (; n < bits.length / 8; n++) {
    let o = 0;
    for (let b = 0; b < 8; b++) o = (o << 1) | bits[n * 8 + b];
    mots[n] = o;
  }
  for (let pad = 0; n < capacite; n++, pad++) mots[n] = pad % 2 === 0 ? 0xec : 0x11;
  return mots;
}

function entrelacer(donnees: Uint8Array, v: Version): Uint8Array {
  const tailleBloc = donnees.length / v.blocs;
  const blocs: Uint8Array[] = [];
  const corrections: Uint8Array[] = [];
  for (let b = 0; b < v.blocs; b++) {
    const bloc = donnees.subarray(b * tailleBloc, (b + 1) * tailleBloc);
    blocs.push(bloc);
    corrections.push(resteReedSolomon(bloc, v.correctionParBloc));
  }
  const resultat: number[] = [];
  for (let i = 0; i < tailleBloc; i++) for (const bloc of blocs) resultat.push(bloc[i]);
  for (let i = 0; i < v.correctionParBloc; i++) for (const c of corrections) resultat.push(c[i]);
  return Uint8Array.from(resultat);
}

class Matrice {
  readonly sombre: boolean[][];
  readonly reserve: boolean[][];
  constructor(readonly taille: number) {
    this.sombre = Array.from({ length: taille }, () => new Array<boolean>(taille).fill(false));
    this.reserve = Array.from({ length: taille }, () => new Array<boolean>(taille).fill(false));
  }
  fixer(ligne: number, colonne: number, sombre: boolean) {
    if (ligne < 0 || colonne < 0 || ligne >= this.taille || colonne >= this.taille) return;
    this.sombre[ligne][colonne] = sombre;
    this.reserve[ligne][colonne] = true;
  }
}

function dessinerMotifsFixes(m: Matrice, v: Version, version: number) {
  const t = m.taille;
  // Finder patterns with their separators (the ring at distance 4 is light).
  for (const [l0, c0] of [
    [3, 3],
    [3, t - 4],
    [t - 4, 3],
  ]) {
    for (let dl = -4; dl <= 4; dl++) {
      for (let dc = -4; dc <= 4; dc++) {
        const d = Math.max(Math.abs(dl), Math.abs(dc));
        m.fixer(l0 + dl, c0 + dc, d !== 2 && d !== 4);
      }
    }
  }
  for (let i = 8; i < t - 8; i++) {
    m.fixer(6, i, i % 2 === 0);
    m.fixer(i, 6, i % 2 === 0);
  }
  const dernier = t - 7;
  for (const l of v.alignements) {
    for (const c of v.alignements) {
      if ((l === 6 && c === 6) || (l === 6 && c === dernier) || (l === dernier && c === 6)) continue;
      for (let dl = -2; dl <= 2; dl++) {
        for (let dc = -2; dc <= 2; dc++) m.fixer(l + dl, c + dc, Math.max(Math.abs(dl), Math.abs(dc)) !== 1);
      }
    }
  }
  m.fixer(t - 8, 8, true);
  dessinerFormat(m);
  const info = INFORMATION_VERSION[version];
  if (info !== undefined) {
    for (let i = 0; i < 18; i++) {
      const bit = ((info >>> i) & 1) === 1;
      m.fixer(Math.floor(i / 3), t - 11 + (i % 3), bit);
      m.fixer(t - 11 + (i % 3), Math.floor(i / 3), bit);
    }
  }
}

function dessinerFormat(m: Matrice) {
  const t = m.taille;
  const bit = (i: number) => ((FORMAT_L_MASQUE_0 >>> i) & 1) === 1;
  for (let i = 0; i <= 5; i++) m.fixer(i, 8, bit(i));
  m.fixer(7, 8, bit(6));
  m.fixer(8, 8, bit(7));
  for (let i = 8; i <= 14; i++) m.fixer(t - 15 + i, 8, bit(i));
  for (let i = 0; i <= 7; i++) m.fixer(8, t - 1 - i, bit(i));
  m.fixer(8, 7, bit(8));
  for (let i = 9; i <= 14; i++) m.fixer(8, 14 - i, bit(i));
}

function placerDonnees(m: Matrice, mots: Uint8Array) {
  const t = m.taille;
  const totalBits = mots.length * 8;
  let i = 0;
  let montee = true;
  for (let droite = t - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    for (let k = 0; k < t; k++) {
      const ligne = montee ? t - 1 - k : k;
      for (let j = 0; j < 2; j++) {
        const colonne = droite - j;
        if (m.reserve[ligne][colonne]) continue;
        const donnee = i < totalBits && ((mots[i >>> 3] >>> (7 - (i & 7))) & 1) === 1;
        i++;
        m.sombre[ligne][colonne] = donnee !== ((ligne + colonne) % 2 === 0);
      }
    }
    montee = !montee;
  }
}

/** The symbol's modules for the UTF-8 bytes of the text; a text past 192 bytes keeps its first 192. */
export function symboleQr(texte: string): SymboleQr {
  const tous = new TextEncoder().encode(texte);
  const version = choisirVersion(tous.length);
  const v = VERSIONS[version - 1];
  const octets = tous.subarray(0, v.donnees - 2);
  const m = new Matrice(v.taille);
  dessinerMotifsFixes(m, v, version);
  placerDonnees(m, entrelacer(motsDeDonnees(octets, v.donnees), v));
  return { version, taille: v.taille, modules: m.sombre, octetsCodes: octets.length };
}

/** The symbol as an SVG document, `taille` pixels wide and high, with its four-module quiet zone. */
export function qrSvg(texte: string, taille = 220): string {
  const { modules, taille: n } = symboleQr(texte);
  const w = n + 8;
  let chemin = "";
  for (let l = 0; l < n; l++) {
    for (let c = 0; c < n; c++) if (modules[l][c]) chemin += `M${c + 4},${l + 4}h1v1h-1z`;
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taille}" height="${taille}" viewBox="0 0 ${w} ${w}">` +
    `<rect x="0" y="0" width="${w}" height="${w}" fill="#FFFFFF"/>` +
    `<path d="${chemin}" fill="#111318"/></svg>`
  );
}

/** The symbol as an SVG image in a data URL, `taille` pixels wide and high; never fails. */
export function qrCodeSvg(texte: string, taille = 220): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(qrSvg(texte, taille))}`;
}
