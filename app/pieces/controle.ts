// What may be attached: four kinds of file, recognised by their first bytes (a name or a declared type
// proves nothing), at most 10 MB each. Every refusal is one French sentence naming the file.

export type TypePiece = "image/jpeg" | "image/png" | "image/webp" | "application/pdf";

export const TAILLE_MAX_PIECE = 10 * 1024 * 1024;
/** A photo's longest side is brought down to this before it is stored. */
export const COTE_MAX_IMAGE = 2000;
/** What the file choosers offer; the bytes decide in the end. */
export const TYPES_ACCEPTES = "image/jpeg,image/png,image/webp,application/pdf,.jpg,.jpeg,.png,.webp,.pdf";

const commence = (o: Uint8Array, signature: readonly number[], decalage = 0) =>
  o.length >= decalage + signature.length && signature.every((b, i) => o[decalage + i] === b);

const ascii = (texte: string) => [...texte].map((c) => c.charCodeAt(0));

/** The file's kind read from its bytes, or null when it is none of the four. */
export function typeParOctets(o: Uint8Array): TypePiece | null {
  if (commence(o, [0xff, 0xd8, 0xff])) return "image/jpeg";
  if (commence(o, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "image/png";
  if (commence(o, ascii("RIFF")) && commence(o, ascii("WEBP"), 8)) return "image/webp";
  if (commence(o, ascii("%PDF-"))) return "application/pdf";
  return null;
}

export const estImage = (type: string) => type.startsWith("image/");

/** "2,4 Mo", "320 Ko", "12 octets": sizes as the sheet and the settings show them. */
export function texteTaille(octets: number): string {
  if (octets >= 1024 * 1024) return `${(octets / (1024 * 1024)).toFixed(1).replace(".", ",")} Mo`;
  if (octets >= 1024) return `${Math.round(octets / 1024)} Ko`;
  return `${octets} octet${octets > 1 ? "s" : ""}`;
}

export const messageTropGros = (nom: string, taille: number) =>
  `Fichier trop volumineux : « ${nom} » fait ${texteTaille(taille)}, une pièce jointe ne peut dépasser 10 Mo. Rien n'a été ajouté.`;

export const messageTypeRefuse = (nom: string) =>
  `Type de fichier refusé : « ${nom} » n'est ni une image JPEG, PNG ou WebP, ni un PDF. Rien n'a été ajouté.`;

export const messageVide = (nom: string) => `Le fichier « ${nom} » est vide. Rien n'a été ajouté.`;

export const messageImageIllisible = (nom: string) =>
  `Image illisible : « ${nom} » n'a pas pu être ouverte pour être réduite. Rien n'a été ajouté.`;

export type VerdictFichier = { ok: true; type: TypePiece } | { ok: false; message: string };

/** The size is checked before the bytes are read: an oversized file is refused without loading it. */
export function verifierTaille(nom: string, taille: number): string | null {
  if (taille > TAILLE_MAX_PIECE) return messageTropGros(nom, taille);
  if (taille === 0) return messageVide(nom);
  return null;
}

export function verifierFichier(nom: string, octets: Uint8Array): VerdictFichier {
  const taille = verifierTaille(nom, octets.length);
  if (taille) return { ok: false, message: taille };
  const type = typeParOctets(octets);
  return type ? { ok: true, type } : { ok: false, message: messageTypeRefuse(nom) };
}

/** A file name as typed for a rename: trimmed, no path, no control characters, at most 120 characters. */
export function nettoyerNom(nom: string): string {
  return (
    nom
      // eslint-disable-next-line no-control-regex
      .replace(/[\u0000-\u001f\u007f/\\]/g, " ")
      .replace(/\s+/g, " ")
      .trim()
      .slice(0, 120)
  );
}
