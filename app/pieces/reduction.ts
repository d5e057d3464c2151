// Photos larger than 2,000 px on their longest side are drawn again, smaller, in the page before they are
// stored: a phone's 12-megapixel photo becomes a few hundred kilobytes, and its metadata (place, device)
// is not kept. The drawing is behind `OutilImage`, so the rule is tested without a canvas.
import {
  COTE_MAX_IMAGE,
  estImage,
  messageImageIllisible,
  typeParOctets,
  verifierFichier,
  type TypePiece,
} from "./controle";

export interface Dimensions {
  largeur: number;
  hauteur: number;
}

export interface OutilImage {
  /** The image's size; rejects when it cannot be decoded. */
  mesurer(octets: Uint8Array, type: TypePiece): Promise<Dimensions>;
  /** The image drawn at the given size and encoded (same kind when the page can write it). */
  redimensionner(octets: Uint8Array, type: TypePiece, taille: Dimensions): Promise<Uint8Array>;
}

/** The size that fits the longest side into `cote`, or null when the image already fits. */
export function tailleReduite({ largeur, hauteur }: Dimensions, cote = COTE_MAX_IMAGE): Dimensions | null {
  const plus = Math.max(largeur, hauteur);
  if (plus <= cote) return null;
  const f = cote / plus;
  return {
    largeur: Math.max(1, Math.round(largeur * f)),
    hauteur: Math.max(1, Math.round(hauteur * f)),
  };
}

function copie(octets: Uint8Array): ArrayBuffer {
  return octets.slice().buffer as ArrayBuffer;
}

/** The page's own drawing: decoded with the photo's orientation applied, encoded by a canvas. */
export function outilImageNavigateur(): OutilImage | null {
  if (typeof createImageBitmap !== "function" || typeof document === "undefined") return null;
  const decoder = (octets: Uint8Array, type: TypePiece) =>
    createImageBitmap(new Blob([copie(octets)], { type }), { imageOrientation: "from-image" });
  return {
    async mesurer(octets, type) {
      const image = await decoder(octets, type);
      const d = { largeur: image.width, hauteur: image.height };
      image.close();
      return d;
    },
    async redimensionner(octets, type, { largeur, hauteur }) {
      const image = await decoder(octets, type);
      const toile = document.createElement("canvas");
      toile.width = largeur;
      toile.height = hauteur;
      const ctx = toile.getContext("2d");
      if (!ctx) throw new Error("dessin indisponible");
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(image, 0, 0, largeur, hauteur);
      image.close();
      const blob = await new Promise<Blob | null>((fini) => toile.toBlob(fini, type, 0.85));
      if (!blob) throw new Error("encodage impossible");
      return new Uint8Array(await blob.arrayBuffer());
    },
  };
}

export type PiecePreparee =
  { ok: true; octets: Uint8Array; type: TypePiece; reduite: boolean } | { ok: false; message: string };

/**
 * Checks a chosen file and reduces it when it is a large photo. Without a drawing tool (an old page) the
 * photo is kept as it is rather than refused.
 */
export async function preparerPiece(
  nom: string,
  octets: Uint8Array,
  outil: OutilImage | null = outilImageNavigateur(),
): Promise<PiecePreparee> {
  const verdict = verifierFichier(nom, octets);
  if (!verdict.ok) return verdict;
  const type = verdict.type;
  if (!estImage(type) || !outil) return { ok: true, octets, type, reduite: false };
  let cible: Dimensions | null;
  try {
    cible = tailleReduite(await outil.mesurer(octets, type));
  } catch {
    return { ok: false, message: messageImageIllisible(nom) };
  }
  if (!cible) return { ok: true, octets, type, reduite: false };
  let reduits: Uint8Array;
  try {
    reduits = await outil.redimensionner(octets, type, cible);
  } catch {
    return { ok: false, message: messageImageIllisible(nom) };
  }
  // A page that cannot write WebP hands back PNG: the stored type follows the bytes.
  const typeReduit = typeParOctets(reduits);
  if (!typeReduit || !estImage(typeReduit)) return { ok: false, message: messageImageIllisible(nom) };
  return { ok: true, octets: reduits, type: typeReduit, reduite: true };
}
