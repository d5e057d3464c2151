// Saving, printing and sharing files: each operation picks the best facility of the setting it runs in
// (desktop host, mobile plug-in, plain browser) and answers an outcome object instead of raising.
import liens from "../core/liens.json";
import {
  appelerHote,
  dansHote,
  nomPlateforme,
  pluginNatif,
  texteErreur,
  type PageRendue,
} from "../plateforme/hote";

export type Orientation = "portrait" | "landscape";

export interface Resultat {
  ok: boolean;
  message: string;
}

export interface ResultatEnregistrement extends Resultat {
  chemin?: string;
}

export interface ResultatRendu extends Resultat {
  pages: PageRendue[];
}

export interface ResultatWhatsApp extends Resultat {
  url: string;
}

export const NOM_PRODUIT = "VANTRO Logivo Pro";

/** Folder under the user's documents: accents dropped, then only letters, digits, space, _ and -. */
export function nomDossierApp(nom: string = NOM_PRODUIT): string {
  const propre = nom
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^A-Za-z0-9 _-]/g, "")
    .trim();
  return propre || "VANTRO";
}

// Slices keep String.fromCharCode within the platform's argument limits on large files.
const TRANCHE = 32768;

export function octetsVersBase64(octets: Uint8Array): string {
  let binaire = "";
  for (let i = 0; i < octets.length; i += TRANCHE) {
    // A typed array is a valid argument list: copying it into an array first doubled the time.
    binaire += String.fromCharCode.apply(null, octets.subarray(i, i + TRANCHE) as unknown as number[]);
  }
  return btoa(binaire);
}

/** UTF-8 bytes of a text, as standard Base64 with padding. */
export function texteVersBase64(texte: string): string {
  return octetsVersBase64(new TextEncoder().encode(texte));
}

/** Strict decoding: a text that is not Base64 raises instead of yielding garbage bytes. */
export function base64VersOctets(base64: string): Uint8Array {
  const net = base64.replace(/\s+/g, "");
  if (net.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(net)) throw new Error("contenu Base64 invalide");
  const binaire = atob(net);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

function libelleCourt(orientation: Orientation): string {
  return orientation === "landscape" ? "Paysage" : "Portrait";
}

const attendre = (ms: number) => new Promise<void>((ok) => setTimeout(ok, ms));

function telecharger(nom: string, type: string, base64: string): void {
  const octets = base64VersOctets(base64);
  telechargerBlob(new Blob([octets as BlobPart], { type }), nom, 1500);
}

/** The browser's download of a blob; its address lives `delaiMs` longer, for the download to read it. */
function telechargerBlob(blob: Blob, nom: string, delaiMs: number): void {
  const adresse = URL.createObjectURL(blob);
  const lien = document.createElement("a");
  lien.href = adresse;
  lien.download = nom;
  lien.style.display = "none";
  document.body.appendChild(lien);
  try {
    lien.click();
  } finally {
    lien.remove();
    setTimeout(() => URL.revokeObjectURL(adresse), delaiMs);
  }
}

/** Saves a file: host command, else the plug-in, else a browser download. Only the first setting is tried. */
export async function enregistrerFichier(
  nom: string,
  type: string,
  base64: string,
  ouvrirApres = false,
): Promise<ResultatEnregistrement> {
  if (dansHote()) {
    try {
      const chemin = String(
        await appelerHote<string>("enregistrer_fichier_local", {
          dossierApp: nomDossierApp(),
          nomFichier: nom,
          contenuBase64: base64,
          ouvrirApres,
        }),
      );
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement ${nomPlateforme()} : ${texteErreur(e)}` };
    }
  }
  const plugin = pluginNatif();
  if (plugin?.saveFile) {
    try {
      const reponse = await plugin.saveFile({
        filename: nom,
        mimeType: type,
        base64,
        folder: nomDossierApp(),
        openAfter: ouvrirApres,
      });
      const chemin = String(reponse?.path ?? nom);
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement Android : ${texteErreur(e)}` };
    }
  }
  try {
    telecharger(nom, type, base64);
    return { ok: true, chemin: nom, message: `Fichier « ${nom} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}

function imprimerFenetre(): Resultat {
  try {
    window.print();
  } catch {
    // Nothing more can be done: the user still has the browser's own print command.
  }
  return { ok: true, message: "Fenêtre d'impression ouverte." };
}

/**
 * Prints an A4 document. Outside the mobile shell the HTML rendering goes to the printer through a hidden frame,
 * so the print dialog opens on an A4 sheet in the document's orientation; the PDF is for the plug-in only.
 */
export async function imprimerA4(
  pdfBase64: string,
  html: string,
  titre: string,
  orientation: Orientation = "portrait",
): Promise<Resultat> {
  const plugin = pluginNatif();
  if (plugin?.printPdf) {
    try {
      await plugin.printPdf({
        filename: `print-${Date.now()}.pdf`,
        base64: pdfBase64,
        jobName: titre,
        orientation,
      });
      return { ok: true, message: `Service d'impression Android ouvert (${libelleCourt(orientation)}).` };
    } catch (e) {
      return { ok: false, message: `Impression Android impossible : ${texteErreur(e)}` };
    }
  }
  let cadre: HTMLIFrameElement | undefined;
  try {
    cadre = document.createElement("iframe");
    cadre.setAttribute("aria-hidden", "true");
    cadre.title = "Impression A4";
    Object.assign(cadre.style, {
      position: "fixed",
      right: "0",
      bottom: "0",
      width: "0",
      height: "0",
      border: "0",
      visibility: "hidden",
    });
    document.body.appendChild(cadre);
    const doc = cadre.contentWindow?.document ?? cadre.contentDocument;
    if (!doc) {
      cadre.remove();
      return imprimerFenetre();
    }
    doc.open();
    doc.write(html);
    doc.close();
    const retenu = cadre;
    setTimeout(() => retenu.remove(), 180 + 3000);
    await attendre(180);
    const vue = retenu.contentWindow;
    if (!vue) return imprimerFenetre();
    try {
      vue.focus();
      vue.print();
    } catch {
      return imprimerFenetre();
    }
    return { ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." };
  } catch {
    cadre?.remove();
    return imprimerFenetre();
  }
}

/** Only the mobile plug-in can turn PDF pages into images. */
export function peutRendrePagesPdf(): boolean {
  return typeof pluginNatif()?.renderPdfPages === "function";
}

export async function rendrePagesPdf(base64: string, largeurMax = 1200): Promise<ResultatRendu> {
  const plugin = pluginNatif();
  if (!plugin?.renderPdfPages) {
    return { ok: false, pages: [], message: "Rendu PDF natif indisponible hors Android." };
  }
  try {
    const reponse = await plugin.renderPdfPages({ base64, maxWidth: largeurMax });
    const pages = Array.isArray(reponse?.pages) ? reponse.pages : [];
    if (pages.length === 0) return { ok: false, pages, message: "Échec rendu PDF natif : aucune page." };
    return { ok: true, pages, message: "" };
  } catch (e) {
    return { ok: false, pages: [], message: `Échec rendu PDF natif : ${texteErreur(e)}` };
  }
}

/** Shares through the system sheet when the plug-in offers one, otherwise saves the file for the user. */
export async function partagerFichier(
  nom: string,
  type: string,
  base64: string,
  titre?: string,
): Promise<Resultat> {
  const plugin = pluginNatif();
  if (plugin?.shareFile) {
    try {
      await plugin.shareFile({
        filename: nom,
        mimeType: type,
        base64,
        title: titre || nom,
        folder: nomDossierApp(),
      });
      return { ok: true, message: "Fenêtre de partage Android ouverte." };
    } catch (e) {
      return { ok: false, message: `Partage Android impossible : ${texteErreur(e)}` };
    }
  }
  const enreg = await enregistrerFichier(nom, type, base64, false);
  if (!enreg.ok) return enreg;
  return { ok: true, message: `Fichier prêt à partager : ${enreg.chemin || nom}` };
}

/**
 * WhatsApp click-to-chat link. Without a usable number the link names nobody and WhatsApp lets the user
 * pick the contact: a record's summary must never go to a number the user did not choose.
 */
export function lienWhatsApp(texte: string, numero?: string): string {
  const chiffres = (numero ?? "").replace(/\D/g, "");
  return `${liens.prefixeWhatsApp}${chiffres}?text=${encodeURIComponent(texte)}`;
}

/** Link to the publisher's support, the only use of the application's contact number. */
export function lienWhatsAppSupport(texte: string): string {
  return lienWhatsApp(texte, liens.numeroContact);
}

/** Opens WhatsApp with the text ready to send: host, then plug-in, then a new browser window. */
export async function ouvrirWhatsApp(texte: string, numero?: string): Promise<ResultatWhatsApp> {
  const url = lienWhatsApp(texte, numero);
  const message = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";
  if (dansHote()) {
    try {
      await appelerHote("ouvrir_url_externe", { url });
      return { ok: true, url, message };
    } catch {
      // falls through to the next way of opening it
    }
  }
  const plugin = pluginNatif();
  if (plugin?.openWhatsApp) {
    try {
      await plugin.openWhatsApp({ url });
      return { ok: true, url, message };
    } catch {
      // falls through to a browser window
    }
  }
  try {
    window.open(url, "_blank", "noopener,noreferrer");
  } catch {
    // A blocked pop-up still leaves the link in the result for the caller.
  }
  return { ok: true, url, message };
}

/** Bytes of the blob sent in one host call: a whole backup never crosses the bridge, nor sits in memory. */
export const MORCEAU_ENREGISTREMENT = 1024 * 1024;

/**
 * Saves a file built as a Blob (a backup with attachments) without ever holding its bytes whole: the host
 * takes it in bounded pieces, each read from the Blob when it is sent; a browser downloads the Blob as it
 * stands. The mobile plug-in takes Base64 in one call.
 */
export async function enregistrerFichierBlob(
  nom: string,
  type: string,
  blob: Blob,
): Promise<ResultatEnregistrement> {
  if (dansHote()) return enregistrerBlobDansHote(nom, type, blob);
  if (pluginNatif()?.saveFile)
    return enregistrerFichier(nom, type, octetsVersBase64(new Uint8Array(await blob.arrayBuffer())));
  try {
    telechargerBlob(blob, nom, 60_000);
    return { ok: true, chemin: nom, message: `Fichier « ${nom} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}

async function enregistrerBlobDansHote(
  nom: string,
  type: string,
  blob: Blob,
): Promise<ResultatEnregistrement> {
  const echec = (e: unknown): ResultatEnregistrement => ({
    ok: false,
    message: `Échec d'enregistrement ${nomPlateforme()} : ${texteErreur(e)}`,
  });
  let jeton: string;
  try {
    jeton = String(
      await appelerHote<string>("debuter_enregistrement_local", {
        dossierApp: nomDossierApp(),
        nomFichier: nom,
      }),
    );
  } catch (e) {
    // A host without the save in pieces takes the file in one call.
    if (texteErreur(e).startsWith("Commande inconnue"))
      return enregistrerFichier(nom, type, octetsVersBase64(new Uint8Array(await blob.arrayBuffer())));
    return echec(e);
  }
  try {
    for (let debut = 0; debut < blob.size; debut += MORCEAU_ENREGISTREMENT) {
      const morceau = new Uint8Array(await blob.slice(debut, debut + MORCEAU_ENREGISTREMENT).arrayBuffer());
      await appelerHote("ajouter_morceau_local", { jeton, contenuBase64: octetsVersBase64(morceau) });
    }
    const chemin = String(await appelerHote<string>("terminer_enregistrement_local", { jeton }));
    return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
  } catch (e) {
    // The host drops what it wrote; the previous file of that name stays whole.
    await appelerHote("annuler_enregistrement_local", { jeton }).catch(() => undefined);
    return echec(e);
  }
}
