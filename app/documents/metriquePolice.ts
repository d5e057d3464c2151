// Advance widths of a TrueType face, read straight from its tables (head, hhea, hmtx, cmap). Long
// statements use them to know, before the PDF library measures anything, which cells fit on one line.

export type LargeurTexte = (texte: string, taillePoints: number) => number;

function tables(octets: DataView): Map<string, number> {
  const trouvees = new Map<string, number>();
  const nombre = octets.getUint16(4);
  for (let i = 0; i < nombre; i++) {
    const entree = 12 + 16 * i;
    const nom = String.fromCharCode(
      octets.getUint8(entree),
      octets.getUint8(entree + 1),
      octets.getUint8(entree + 2),
      octets.getUint8(entree + 3),
    );
    trouvees.set(nom, octets.getUint32(entree + 8));
  }
  return trouvees;
}

/** Character code → glyph index, from the Unicode subtable (format 12 preferred, else format 4). */
function lecteurCmap(octets: DataView, cmap: number): (code: number) => number {
  const nombre = octets.getUint16(cmap + 2);
  let format4 = -1;
  let format12 = -1;
  for (let i = 0; i < nombre; i++) {
    const plateforme = octets.getUint16(cmap + 4 + 8 * i);
    const codage = octets.getUint16(cmap + 6 + 8 * i);
    const debut = cmap + octets.getUint32(cmap + 8 + 8 * i);
    const format = octets.getUint16(debut);
    if (format === 12 && (plateforme === 0 || (plateforme === 3 && codage === 10))) format12 = debut;
    if (format === 4 && (plateforme === 0 || (plateforme === 3 && codage === 1))) format4 = debut;
  }
  if (format12 >= 0) {
    const groupes = octets.getUint32(format12 + 12);
    return (code) => {
      let bas = 0;
      let haut = groupes - 1;
      while (bas <= haut) {
        const milieu = (bas + haut) >> 1;
        const g = format12 + 16 + 12 * milieu;
        if (code < octets.getUint32(g)) haut = milieu - 1;
        else if (code > octets.getUint32(g + 4)) bas = milieu + 1;
        else return octets.getUint32(g + 8) + code - octets.getUint32(g);
      }
      return 0;
    };
  }
  if (format4 < 0) return () => 0;
  const segments = octets.getUint16(format4 + 6) / 2;
  const fins = format4 + 14;
  const debuts = fins + 2 * segments + 2;
  const deltas = debuts + 2 * segments;
  const decalages = deltas + 2 * segments;
  return (code) => {
    if (code > 0xffff) return 0;
    for (let s = 0; s < segments; s++) {
      if (code > octets.getUint16(fins + 2 * s)) continue;
      const debut = octets.getUint16(debuts + 2 * s);
      if (code < debut) return 0;
      const delta = octets.getUint16(deltas + 2 * s);
      const decalage = octets.getUint16(decalages + 2 * s);
      if (decalage === 0) return (code + delta) & 0xffff;
      const glyphe = octets.getUint16(decalages + 2 * s + decalage + 2 * (code - debut));
      return glyphe === 0 ? 0 : (glyphe + delta) & 0xffff;
    }
    return 0;
  };
}

/**
 * Width in points of a text set in this face, as the sum of its glyphs' advances (no kerning, no
 * ligature: callers keep a margin). Throws on a file that is not a TrueType face.
 */
export function largeurTexteTrueType(fichier: Uint8Array): LargeurTexte {
  const octets = new DataView(fichier.buffer, fichier.byteOffset, fichier.byteLength);
  const t = tables(octets);
  const head = t.get("head");
  const hhea = t.get("hhea");
  const hmtx = t.get("hmtx");
  const cmap = t.get("cmap");
  if (head === undefined || hhea === undefined || hmtx === undefined || cmap === undefined) {
    throw new Error("Police TrueType illisible.");
  }
  const unites = octets.getUint16(head + 18);
  const metriques = octets.getUint16(hhea + 34);
  const glyphe = lecteurCmap(octets, cmap);
  const avance = (g: number) => octets.getUint16(hmtx + 4 * Math.min(g, metriques - 1));
  const parCaractere = new Map<number, number>();
  return (texte, taillePoints) => {
    let total = 0;
    for (const c of texte) {
      const code = c.codePointAt(0)!;
      let a = parCaractere.get(code);
      if (a === undefined) {
        a = avance(glyphe(code));
        parCaractere.set(code, a);
      }
      total += a;
    }
    return (total * taillePoints) / unites;
  };
}
