// PDF production. pdfmake and its Roboto faces weigh megabytes: they are loaded on the first PDF only and
// kept for the rest of the session, so starting the application never pays for them.
import type { DefinitionModule } from "../core";
import { documentHtml } from "./html";
import { pluginNatif } from "../plateforme/hote";
import { construireDocument } from "./miseEnPagePdf";
import { largeurTexteTrueType, type LargeurTexte } from "./metriquePolice";
import { orientationPour } from "./orientation";
import {
  enregistrerFichier,
  imprimerA4,
  type Orientation,
  type Resultat,
  type ResultatEnregistrement,
} from "./partage";
import { requeteFicheVierge, type ProfilDocument, type RequeteDocument } from "./requete";

interface MoteurPdf {
  base64(definition: object): Promise<string>;
  /** Widths in the body face, read once with the fonts; absent when the face cannot be read. */
  largeur?: LargeurTexte;
}

const POLICES = {
  normal: "Roboto-Regular.ttf",
  bold: "Roboto-Medium.ttf",
  italics: "Roboto-Italic.ttf",
  bolditalics: "Roboto-MediumItalic.ttf",
};

let moteur: Promise<MoteurPdf> | undefined;

async function chargerMoteur(): Promise<MoteurPdf> {
  const [mPdf, mPolices] = await Promise.all([
    import("pdfmake/build/pdfmake"),
    import("pdfmake/build/vfs_fonts"),
  ]);
  const pdfMake = (mPdf.default ?? mPdf) as typeof mPdf.default;
  const vfs = (mPolices.default ?? mPolices) as Record<string, string>;
  pdfMake.addVirtualFileSystem(vfs);
  // A face missing from the set prints in Roboto Regular rather than failing the document.
  const faces = Object.fromEntries(
    Object.entries(POLICES).map(([style, fichier]) => [style, fichier in vfs ? fichier : POLICES.normal]),
  );
  pdfMake.setFonts({ Roboto: faces });
  let largeur: LargeurTexte | undefined;
  try {
    largeur = largeurTexteTrueType(Uint8Array.from(atob(vfs[faces.normal]), (c) => c.charCodeAt(0)));
  } catch {
    largeur = undefined; // every cell is then measured by the library itself
  }
  return { base64: (definition) => pdfMake.createPdf(definition).getBase64(), largeur };
}

function moteurPdf(): Promise<MoteurPdf> {
  if (!moteur) {
    moteur = chargerMoteur().catch((e) => {
      moteur = undefined; // a failed load is tried again on the next document
      throw e;
    });
  }
  return moteur;
}

/** Loads the PDF library and its fonts now, so that a document made later needs no network. */
export async function prechargerPdf(): Promise<void> {
  await moteurPdf();
}

export interface PdfProduit {
  ok: true;
  base64: string;
  document: object;
}

/** Builds the whole PDF; loading or layout failures are raised to the caller. */
export async function produirePdf(req: RequeteDocument): Promise<PdfProduit> {
  const m = await moteurPdf();
  const document = construireDocument(req, m.largeur);
  const base64 = await m.base64(document);
  return { ok: true, base64, document };
}

/**
 * A PDF from a layout of the caller's (several receipts in one file, for instance), built with the same
 * library and fonts; `construire` receives the body face's widths when they could be read.
 */
export async function produirePdfDepuis(construire: (largeur?: LargeurTexte) => object): Promise<string> {
  const m = await moteurPdf();
  return m.base64(construire(m.largeur));
}

export async function exporterPdf(
  req: RequeteDocument,
  nomFichier: string,
  ouvrirApres = false,
): Promise<ResultatEnregistrement> {
  const { base64 } = await produirePdf(req);
  const nom = /\.pdf$/i.test(nomFichier) ? nomFichier : `${nomFichier}.pdf`;
  return enregistrerFichier(nom, "application/pdf", base64, ouvrirApres);
}

/**
 * Prints the HTML rendering; only the mobile shell prints the PDF, so the PDF is built only there and a long
 * statement does not keep the desktop print dialog waiting for a file nobody uses.
 */
export async function imprimerDocument(req: RequeteDocument): Promise<Resultat> {
  const orientation: Orientation = req.orientation ?? "portrait";
  const base64 = pluginNatif()?.printPdf ? (await produirePdf(req)).base64 : "";
  const html = documentHtml({ ...req, orientation });
  const r = await imprimerA4(base64, html, req.titre, orientation);
  return { ok: r.ok, message: r.message };
}

export async function exporterFicheVierge(
  module: DefinitionModule,
  structure: ProfilDocument,
  orientation: Orientation = orientationPour("vierge"),
): Promise<ResultatEnregistrement> {
  return exporterPdf(
    requeteFicheVierge(module, structure, orientation),
    `fiche-vierge-${module.id}-${orientation}.pdf`,
    false,
  );
}
