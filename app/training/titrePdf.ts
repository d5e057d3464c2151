// The A4 PDF of a certificate or of the diploma: its own layout, drawn by the documents' PDF engine with
// the same embedded Roboto faces, and saved like any other document.
import { COULEURS, enregistrerFichier, produirePdfDepuis, texteErreur } from "../documents";
import { EDITEUR } from "../ui/marque";
import { IMAGES_EDITEUR } from "./medias";
import {
  declarationPdf,
  faitA,
  intituleTitre,
  lignesRecapitulatif,
  nomFichierTitre,
  type TitreOfficiel,
} from "./titres";

type Bloc = Record<string, unknown>;

const LARGEUR_UTILE = 523;
const BLEU_BANDE = 390;
const GRIS_ARDOISE = "#475569";
const REGLE_TABLEAU = "#94A3B8";

export const piedTitre = (t: TitreOfficiel, page: number, total: number): [string, string] => [
  `${EDITEUR.nom} — ${EDITEUR.slogan} · ${EDITEUR.numeroSupport}`,
  `Réf. ${t.reference} · Page ${page} / ${total}`,
];

function enTete(t: TitreOfficiel): Bloc {
  return {
    columns: [
      {
        width: "*",
        stack: [
          { text: EDITEUR.nom, fontSize: 16, bold: true, color: COULEURS.bleu },
          { text: EDITEUR.slogan, fontSize: 8.5, italics: true, color: GRIS_ARDOISE },
          {
            text: `WhatsApp officiel : ${EDITEUR.numeroSupport}`,
            fontSize: 8.5,
            color: COULEURS.mentions,
            margin: [0, 3, 0, 0],
          },
        ],
      },
      { width: 130, stack: [{ svg: IMAGES_EDITEUR.logo.svg, fit: [120, 60], alignment: "center" }] },
      {
        width: "*",
        alignment: "right",
        stack: [
          { text: `Réf. : ${t.reference}`, fontSize: 9, bold: true },
          { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: COULEURS.mentions },
          { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: COULEURS.mentions },
        ],
      },
    ],
    margin: [0, 0, 0, 14],
  };
}

function recapitulatif(t: TitreOfficiel): Bloc {
  return {
    table: {
      widths: ["*", "*"],
      body: lignesRecapitulatif(t).map(([libelle, valeur]) => [
        { text: libelle, bold: true, fillColor: "#F8FAFC" },
        { text: valeur },
      ]),
    },
    layout: {
      hLineWidth: () => 0.75,
      vLineWidth: () => 0.75,
      hLineColor: () => REGLE_TABLEAU,
      vLineColor: () => REGLE_TABLEAU,
      paddingLeft: () => 8,
      paddingRight: () => 8,
      paddingTop: () => 6,
      paddingBottom: () => 6,
    },
    margin: [24, 0, 24, 28],
  };
}

function signature(t: TitreOfficiel): Bloc {
  return {
    unbreakable: true,
    columns: [
      { width: "*", text: "" },
      {
        width: 270,
        alignment: "center",
        stack: [
          { text: faitA(t), fontSize: 9, color: GRIS_ARDOISE, margin: [0, 0, 0, 4] },
          { text: `POUR ${EDITEUR.nom}`, fontSize: 8.5, bold: true, color: COULEURS.bleu },
          { text: EDITEUR.signataireTitre, fontSize: 12, bold: true, margin: [0, 2, 0, 8] },
          {
            columns: [
              { width: "*", text: "" },
              { width: 118, svg: IMAGES_EDITEUR.signature.svg, fit: [118, 76] },
              { width: 94, svg: IMAGES_EDITEUR.cachet.svg, fit: [94, 94] },
              { width: "*", text: "" },
            ],
            columnGap: 10,
            margin: [0, 0, 0, 8],
          },
          {
            canvas: [
              { type: "line", x1: 20, y1: 0.6, x2: 250, y2: 0.6, lineWidth: 1.2, lineColor: COULEURS.or },
            ],
            margin: [0, 0, 0, 6],
          },
          { text: EDITEUR.signataireNom, fontSize: 11.5, bold: true, color: COULEURS.bleu },
        ],
      },
    ],
  };
}

/** The declarative layout handed to the PDF engine. Pure, so its geometry is checked without a PDF. */
export function documentTitre(t: TitreOfficiel): Bloc {
  return {
    pageSize: "A4",
    pageOrientation: "portrait",
    pageMargins: [36, 32, 36, 40],
    info: { title: intituleTitre(t), producer: "VANTRO Logivo Pro" },
    content: [
      {
        canvas: [
          { type: "rect", x: 0, y: 0, w: BLEU_BANDE, h: 8, color: COULEURS.bleu },
          { type: "rect", x: BLEU_BANDE, y: 0, w: LARGEUR_UTILE - BLEU_BANDE, h: 8, color: COULEURS.or },
        ],
        margin: [0, 0, 0, 16],
      },
      enTete(t),
      {
        canvas: [
          {
            type: "line",
            x1: 0,
            y1: 0.9,
            x2: LARGEUR_UTILE,
            y2: 0.9,
            lineWidth: 1.8,
            lineColor: COULEURS.bleu,
          },
          {
            type: "line",
            x1: 0,
            y1: 5.25,
            x2: LARGEUR_UTILE,
            y2: 5.25,
            lineWidth: 0.9,
            lineColor: COULEURS.or,
          },
        ],
        margin: [0, 0, 0, 26],
      },
      {
        text: intituleTitre(t),
        fontSize: 17,
        bold: true,
        color: COULEURS.bleu,
        alignment: "center",
        margin: [0, 0, 0, 14],
      },
      { text: "Décerné à", fontSize: 11, color: COULEURS.attenue, alignment: "center", margin: [0, 0, 0, 6] },
      {
        text: t.apprenant,
        fontSize: 20,
        bold: true,
        color: COULEURS.texte,
        alignment: "center",
        margin: [0, 0, 0, 18],
      },
      {
        text: declarationPdf(t),
        fontSize: 11.5,
        alignment: "center",
        lineHeight: 1.5,
        margin: [24, 0, 24, 24],
      },
      recapitulatif(t),
      signature(t),
    ],
    footer: (page: number, total: number) => {
      const [gauche, droite] = piedTitre(t, page, total);
      return {
        columns: [
          { width: "*", text: gauche },
          { width: "auto", text: droite, alignment: "right" },
        ],
        columnGap: 10,
        margin: [36, 8, 36, 14],
        fontSize: 7.5,
        color: COULEURS.attenue,
      };
    },
    defaultStyle: { font: "Roboto", fontSize: 10, color: COULEURS.texte },
  };
}

export interface ResultatTitrePdf {
  ok: boolean;
  message: string;
  chemin?: string;
}

/** Builds the title's PDF and saves it (never opened afterwards); failures come back as a message. */
export async function exporterTitrePdf(t: TitreOfficiel): Promise<ResultatTitrePdf> {
  let base64: string;
  try {
    base64 = await produirePdfDepuis(() => documentTitre(t));
  } catch (e) {
    return { ok: false, message: `Erreur export PDF : ${texteErreur(e)}` };
  }
  return enregistrerFichier(nomFichierTitre(t), "application/pdf", base64, false);
}
