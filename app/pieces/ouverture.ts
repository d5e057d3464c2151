// Opening a PDF attachment: the desktop host saves it in the documents folder and opens it with its
// program; a browser shows it in a new tab, or downloads it when the tab is refused.
import { dansHote, enregistrerFichier, octetsVersBase64 } from "../documents";
import type { Issue } from "./source";

export async function ouvrirPdf(nom: string, octets: Uint8Array): Promise<Issue> {
  if (dansHote()) {
    const r = await enregistrerFichier(nom, "application/pdf", octetsVersBase64(octets), true);
    return { ok: r.ok, message: r.message };
  }
  const url = URL.createObjectURL(
    new Blob([octets.slice().buffer as ArrayBuffer], { type: "application/pdf" }),
  );
  let onglet: Window | null;
  try {
    onglet = window.open(url, "_blank");
  } catch {
    onglet = null;
  }
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
  if (!onglet) {
    const r = await enregistrerFichier(nom, "application/pdf", octetsVersBase64(octets));
    return { ok: r.ok, message: r.message };
  }
  onglet.opener = null;
  return { ok: true, message: `« ${nom} » ouvert dans un nouvel onglet.` };
}
