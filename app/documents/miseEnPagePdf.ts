// Layout of an A4 document for pdfmake: colour band, three-column header, double rule, title, one table,
// an optional signature block and a running footer. Pure: the library is loaded elsewhere.
import type { LargeurTexte } from "./metriquePolice";
import type { Orientation } from "./partage";
import type { Densite, MiseEnPageCellule } from "./preferencesTableau";
import { geometrie, type ProfilDocument, type RequeteDocument } from "./requete";

export const COULEURS = {
  bleu: "#1D3F91",
  or: "#E8A808",
  blanc: "#FFFFFF",
  texte: "#111318",
  mentions: "#334155",
  ligneSignature: "#475569",
  attenue: "#5A6070",
  attenue2: "#64748B",
  regleExterieure: "#64748B",
  regleInterieure: "#94A3B8",
  ligneAlternee: "#F8FAFC",
  totaux: "#E4E7EC",
};

const MARGES: [number, number, number, number] = [28, 28, 28, 42];

/** Cell padding in points (horizontal, vertical) by density. */
export const REMPLISSAGE_PDF: Record<Densite, [number, number]> = {
  compact: [3.5, 3],
  normal: [5, 4.8],
  confort: [7.5, 7.2],
};

export function libelleFormat(orientation: Orientation | undefined): string {
  return orientation === "landscape" ? "Paysage" : "Portrait";
}

/** Only PNG and JPEG data URLs are embedded; anything else would make the library fail. */
export function imageUtilisable(dataUrl: string | undefined): dataUrl is string {
  return !!dataUrl && /^data:image\/(png|jpe?g);base64,[A-Za-z0-9+/=\s]+$/i.test(dataUrl);
}

export function taillePoliceTableau(orientation: Orientation, colonnes: number): number {
  if (orientation === "landscape") return colonnes >= 8 ? 8 : 8.5;
  return colonnes >= 6 ? 8.2 : 9;
}

export function remplissageTableau(densite: Densite | undefined, orientation: Orientation): [number, number] {
  const [h, v] = REMPLISSAGE_PDF[densite ?? "normal"] ?? REMPLISSAGE_PDF.normal;
  return [orientation === "portrait" ? Math.max(3.5, h - 0.5) : h, v];
}

/** Vertical alignment drawn as extra margin: pdfmake has no vertical alignment inside a cell. */
export function margeVerticale(
  mep: MiseEnPageCellule | undefined,
): [number, number, number, number] | undefined {
  if (!mep) return undefined;
  const c = mep.pad === "confort" ? 4 : mep.pad === "compact" ? 1.5 : 2.5;
  if (mep.v === "top") return [0, 0, 0, 2 * c];
  if (mep.v === "bottom") return [0, 2 * c, 0, 0];
  if (mep.v === "middle" && mep.pad === "confort") return [0, c, 0, c];
  return undefined;
}

type Bloc = Record<string, unknown>;

const TRAIT_EXTERIEUR = 0.9;
const TRAIT_INTERIEUR = 0.65;

/**
 * Room for text inside each column, as the library shares the width: percentages of the whole width less
 * the cell's padding and half its rules, the rest split equally between the other columns. When the
 * library must widen columns for a long word, columns only grow, so these widths stay a safe bound.
 */
export function largeursTexteColonnes(
  largeurs: (string | number)[],
  largeurDisponible: number,
  remplissageH: number,
): number[] {
  const n = largeurs.length;
  const trait = (i: number) => (i === 0 || i === n ? TRAIT_EXTERIEUR : TRAIT_INTERIEUR);
  let decalages = 0;
  for (let i = 0; i <= n; i++) decalages += trait(i);
  decalages += 2 * remplissageH * n;
  let reste = largeurDisponible - decalages;
  const fixes = largeurs.map((l, j) => {
    if (typeof l !== "string" || !/\d+%/.test(l)) return undefined;
    const reserve =
      2 * remplissageH + (j === 0 ? trait(0) : trait(j) / 2) + (j === n - 1 ? trait(n) : trait(j + 1) / 2);
    const w = (parseFloat(l) * largeurDisponible) / 100 - reserve;
    reste -= w;
    return w;
  });
  const etoiles = fixes.filter((w) => w === undefined).length;
  return fixes.map((w) => w ?? reste / Math.max(1, etoiles));
}

/**
 * One line of text that surely fits its column: the library may then take it as a single piece instead
 * of breaking, measuring and drawing it word by word. The margin covers kerning and ligatures, which
 * the plain sum of advances leaves out.
 */
function tientSurUneLigne(texte: string, place: number, taille: number, largeur: LargeurTexte): boolean {
  if (/[\r\n]/.test(texte)) return false;
  return largeur(texte, taille) * 1.02 + 0.5 <= place;
}

// The library breaks a word wider than its column by measuring ever shorter prefixes of the whole rest,
// which grows with the square of the word's length: a pasted 20,000-character word froze the page for
// seconds. A zero-width space (an allowed break, drawn as nothing) every few characters keeps each
// piece short, so the text still wraps inside its column at the same place.
const MOT_LONG = /[^\s\u200b]{33,}/g;
const TRANCHE_MOT = 32;

/** The text with a break opportunity every 32 characters of a longer unbroken word. */
export function couperMotsLongs(texte: string): string {
  return texte.replace(MOT_LONG, (mot) => {
    const signes = Array.from(mot);
    const pieces: string[] = [];
    for (let i = 0; i < signes.length; i += TRANCHE_MOT)
      pieces.push(signes.slice(i, i + TRANCHE_MOT).join(""));
    return pieces.join("\u200b");
  });
}

function entete(req: RequeteDocument): Bloc {
  const s = req.structure;
  const gauche = [s.nomOrganisme ?? "", ...(s.niveaux ?? [])].filter((l) => String(l).trim() !== "");
  const droite = [
    ...(s.mentionsDroite ?? "").split("\n"),
    req.reference ? `Réf. : ${req.reference}` : "",
    `Date : ${req.dateDocument}`,
  ].filter((l) => l.trim() !== "");
  const logo =
    s.afficherLogo && imageUtilisable(s.logoDataUrl)
      ? { image: s.logoDataUrl, fit: [96, 54], alignment: "center" }
      : { text: "" };
  return {
    columns: [
      {
        width: "*",
        stack: gauche.map((t) => ({ text: t })),
        fontSize: 9.5,
        bold: true,
        color: COULEURS.bleu,
      },
      { width: 108, stack: [logo] },
      {
        width: "*",
        stack: droite.map((t) => ({ text: t })),
        fontSize: 8.5,
        color: COULEURS.mentions,
        alignment: "right",
      },
    ],
    columnGap: 10,
    margin: [0, 0, 0, 10],
  };
}

function tableau(req: RequeteDocument, orientation: Orientation, largeur?: LargeurTexte): Bloc {
  const n = req.entetes.length;
  const largeurs =
    req.largeursColonnes && req.largeursColonnes.length === n ? req.largeursColonnes : Array(n).fill("*");
  const taille = taillePoliceTableau(orientation, n);
  const [ph, pv] = remplissageTableau(req.densiteTableau, orientation);
  const g = geometrie(orientation);
  const places = largeur
    ? largeursTexteColonnes(largeurs, g.largeurPage - MARGES[0] - MARGES[2], ph)
    : undefined;
  const alignCol = (j: number) => req.alignements?.[j] ?? "left";
  const ligneEntete = req.entetes.map((t, j) => ({
    text: t,
    bold: true,
    color: COULEURS.blanc,
    fillColor: COULEURS.bleu,
    alignment: req.alignementsEntetes?.[j]?.h ?? alignCol(j),
    margin: margeVerticale(req.alignementsEntetes?.[j]),
  }));
  const corps = req.lignes.map((ligne, i) =>
    Array.from({ length: n }, (_, j) => {
      const mep = req.alignementsCellules?.[i]?.[j];
      // Only the members in use: long statements have tens of thousands of cells.
      const texte = couperMotsLongs(ligne[j] ?? "");
      const cellule: Bloc = { text: texte, alignment: mep?.h ?? alignCol(j) };
      if (places && largeur && tientSurUneLigne(texte, places[j], taille, largeur)) cellule.noWrap = true;
      if (i % 2 === 1) cellule.fillColor = COULEURS.ligneAlternee;
      const marge = margeVerticale(mep);
      if (marge) cellule.margin = marge;
      return cellule;
    }),
  );
  const body: Bloc[][] = [ligneEntete, ...corps];
  const totaux = req.ligneTotaux;
  if (totaux && totaux.some((t) => String(t ?? "").trim() !== "")) {
    body.push(
      Array.from({ length: n }, (_, j) => ({
        text: totaux[j] ?? "",
        bold: true,
        fillColor: COULEURS.totaux,
        alignment: alignCol(j),
      })),
    );
  }
  const bords = (i: number, total: number) => i === 0 || i === total;
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeurs, body },
    fontSize: taille,
    layout: {
      hLineWidth: (i: number, noeud: { table: { body: unknown[] } }) =>
        i <= 1 || i === noeud.table.body.length ? TRAIT_EXTERIEUR : TRAIT_INTERIEUR,
      vLineWidth: (i: number) => (bords(i, n) ? TRAIT_EXTERIEUR : TRAIT_INTERIEUR),
      hLineColor: (i: number, noeud: { table: { body: unknown[] } }) =>
        bords(i, noeud.table.body.length) ? COULEURS.regleExterieure : COULEURS.regleInterieure,
      vLineColor: (i: number) => (bords(i, n) ? COULEURS.regleExterieure : COULEURS.regleInterieure),
      paddingLeft: () => ph,
      paddingRight: () => ph,
      paddingTop: () => pv,
      paddingBottom: () => pv,
    },
  };
}

function blocSignature(s: ProfilDocument, dateDocument: string): Bloc {
  const ville = (s.villeSignature ?? "").trim() || "________";
  const signature =
    s.apposerSignature && imageUtilisable(s.signatureDataUrl) ? s.signatureDataUrl : undefined;
  const cachet = s.apposerCachet && imageUtilisable(s.cachetDataUrl) ? s.cachetDataUrl : undefined;
  const pile: Bloc[] = [
    {
      text: `Fait à ${ville}, le ${dateDocument}`,
      fontSize: 8.5,
      color: COULEURS.ligneSignature,
      margin: [0, 0, 0, 5],
    },
    {
      text: (s.signataireFonction ?? "").trim() || "Le Responsable",
      fontSize: 10,
      bold: true,
      margin: [0, 0, 0, 8],
    },
  ];
  if (signature || cachet) {
    const images: Bloc[] = [];
    if (signature) images.push({ image: signature, fit: [105, 64], width: 105 });
    if (cachet) images.push({ image: cachet, fit: [72, 72], width: 72 });
    pile.push({
      columns: [{ width: "*", text: "" }, ...images, { width: "*", text: "" }],
      columnGap: 8,
      margin: [0, 2, 0, 6],
    });
    pile.push({ text: "Signature importée", fontSize: 7, italics: true, color: COULEURS.attenue2 });
  } else {
    pile.push({ text: "Signature et cachet", fontSize: 8, color: COULEURS.attenue, margin: [0, 18, 0, 32] });
  }
  const nom = [s.signataireTitre, s.signataireNom]
    .map((t) => (t ?? "").trim())
    .filter(Boolean)
    .join(" ");
  if (nom) pile.push({ text: nom, fontSize: 10, bold: true, color: COULEURS.bleu });
  return {
    unbreakable: true,
    margin: [0, 22, 0, 0],
    columns: [
      { width: "*", text: "" },
      { width: 240, stack: pile, alignment: "center" },
    ],
  };
}

/**
 * The declarative layout handed to pdfmake. With the body face's widths, body cells known to fit on one
 * line are marked so; the page looks the same, and long statements build several times faster.
 */
export function construireDocument(req: RequeteDocument, largeur?: LargeurTexte): Bloc {
  const orientation: Orientation = req.orientation === "landscape" ? "landscape" : "portrait";
  const g = geometrie(orientation);
  const bleu = Math.round(g.largeurUtile * 0.74);
  const contenu: Bloc[] = [
    {
      canvas: [
        { type: "rect", x: 0, y: 0, w: bleu, h: 5, color: COULEURS.bleu },
        { type: "rect", x: bleu, y: 0, w: g.largeurUtile - bleu, h: 5, color: COULEURS.or },
      ],
      margin: [0, 0, 0, 10],
    },
    entete(req),
    {
      canvas: [
        {
          type: "line",
          x1: 0,
          y1: 0.75,
          x2: g.largeurUtile,
          y2: 0.75,
          lineWidth: 1.5,
          lineColor: COULEURS.bleu,
        },
        { type: "line", x1: 0, y1: 4.9, x2: g.largeurUtile, y2: 4.9, lineWidth: 0.8, lineColor: COULEURS.or },
      ],
      margin: [0, 0, 0, 14],
    },
    { text: req.titre.toUpperCase(), style: "titre", alignment: "center", margin: [0, 0, 0, 12] },
    ...(req.mention
      ? [
          {
            text: req.mention,
            italics: true,
            alignment: "center",
            margin: [0, -6, 0, 10],
            color: COULEURS.attenue,
          },
        ]
      : []),
    tableau(req, orientation, largeur),
  ];
  if (req.signable) contenu.push(blocSignature(req.structure, req.dateDocument));
  const format = libelleFormat(orientation);
  return {
    pageSize: "A4",
    pageOrientation: orientation,
    pageMargins: MARGES,
    info: { title: req.titre, producer: "VANTRO Logivo Pro" },
    content: contenu,
    footer: (page: number, total: number) => ({
      columns: [
        { width: "*", text: "" },
        { width: "auto", text: `A4 ${format} · Page ${page} sur ${total}`, alignment: "right" },
      ],
      margin: [MARGES[0], 8, MARGES[2], 0],
      fontSize: 7.5,
      color: COULEURS.attenue,
    }),
    styles: { titre: { fontSize: 13.5, bold: true, color: COULEURS.texte } },
    defaultStyle: { font: "Roboto", fontSize: g.taillePolice, color: COULEURS.texte },
  };
}
