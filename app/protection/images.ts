// Logo, signature and stamp files: only real PNG, JPEG or WebP images become data URLs, whatever the
// file's name or declared type says, so documents never embed something that is not an image.
import { octetsVersBase64 } from "../documents";

export const MESSAGE_IMAGE_ILLISIBLE = "Impossible de charger ce fichier image.";

function commencePar(octets: Uint8Array, signature: number[], decalage = 0): boolean {
  return signature.every((o, i) => octets[decalage + i] === o);
}

export function typeImage(octets: Uint8Array): "image/png" | "image/jpeg" | "image/webp" | null {
  if (commencePar(octets, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "image/png";
  if (commencePar(octets, [0xff, 0xd8, 0xff])) return "image/jpeg";
  if (commencePar(octets, [0x52, 0x49, 0x46, 0x46]) && commencePar(octets, [0x57, 0x45, 0x42, 0x50], 8)) {
    return "image/webp";
  }
  return null;
}

/** FileReader rather than Blob.arrayBuffer(): older web views lack the latter. */
export function lireFichier(fichier: Blob, comme: "texte"): Promise<string>;
export function lireFichier(fichier: Blob, comme: "octets"): Promise<ArrayBuffer>;
export function lireFichier(fichier: Blob, comme: "texte" | "octets"): Promise<string | ArrayBuffer> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(lecteur.result as string | ArrayBuffer);
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error("Lecture du fichier impossible."));
    if (comme === "texte") lecteur.readAsText(fichier, "utf-8");
    else lecteur.readAsArrayBuffer(fichier);
  });
}

/** The whole file as a data URL (no resizing), or null when it cannot be read as one of the three kinds. */
export async function lireImageDataUrl(fichier: Blob): Promise<string | null> {
  let octets: Uint8Array;
  try {
    octets = new Uint8Array(await lireFichier(fichier, "octets"));
  } catch {
    return null;
  }
  const type = typeImage(octets);
  return type ? `data:${type};base64,${octetsVersBase64(octets)}` : null;
}
