// The net return report as the existing documents take it: an A4 landscape request for the PDF builder,
// and a CSV table written like every other export of the application.
import { dateDuJour, formaterMontant } from "../core";
import { contenuCsvTableau, type ProfilDocument, type RequeteDocument } from "../documents";
import { formaterPourcentage, type LigneRentabilite, type Rentabilite } from "./regles";

export const ENTETES_RENTABILITE = [
  "Code bien",
  "Nom du bien",
  "Loyers encaissés",
  "Travaux",
  "Taxes & assurances",
  "Autres flux",
  "Résultat net",
  "Valeur estimée",
  "Rendement net",
];

export const titreRentabilite = (annee: number) => `Rentabilité par bien — ${annee}`;

/** The deposits held, apart from the table: money owed back to tenants, never income. */
export const phraseDepots = (r: Rentabilite, devise: string) =>
  `Dépôts de garantie détenus au 31/12/${r.annee} : ${formaterMontant(r.depotsGarantie, devise)} — dus aux locataires, ni loyer ni revenu, hors de ce tableau.`;

export const libelleTotaux = (r: Rentabilite) => `TOTAL (${r.lignes.length})`;

const montants = (l: LigneRentabilite) => [l.loyers, l.travaux, l.taxes, l.autres, l.net, l.valeur];

/** One row as the screen and the PDF show it. */
export function celluleRentabilite(l: LigneRentabilite, devise: string): string[] {
  return [
    l.codeBien,
    l.nomBien,
    ...montants(l).map((v) => formaterMontant(v, devise)),
    formaterPourcentage(l.rendement),
  ];
}

export function requeteRentabilite(r: Rentabilite, structure: ProfilDocument): RequeteDocument {
  const devise = structure.devise ?? "FCFA";
  const totaux = celluleRentabilite(r.totaux, devise);
  return {
    titre: titreRentabilite(r.annee),
    mention: phraseDepots(r, devise),
    dateDocument: dateDuJour(),
    structure,
    entetes: ENTETES_RENTABILITE,
    lignes: r.lignes.map((l) => celluleRentabilite(l, devise)),
    ligneTotaux: r.lignes.length > 0 ? [libelleTotaux(r), ...totaux.slice(1)] : undefined,
    alignements: ENTETES_RENTABILITE.map((_, i) => (i < 2 ? "left" : "right")),
    largeursColonnes: ["10%", "16%", "11%", "9%", "10%", "9%", "11%", "13%", "11%"],
    signable: false,
    orientation: "landscape",
  };
}

/** Plain numbers, as the other CSV files hold them; the yield with two decimals, empty when there is none. */
export function csvRentabilite(r: Rentabilite): string {
  const ligne = (l: LigneRentabilite, code: string) => [
    code,
    l.nomBien,
    ...montants(l),
    l.rendement === null ? "" : Math.round(l.rendement * 100) / 100,
  ];
  return contenuCsvTableau(ENTETES_RENTABILITE, [
    ...r.lignes.map((l) => ligne(l, l.codeBien)),
    ligne(r.totaux, libelleTotaux(r)),
  ]);
}

export const nomFichierRentabilite = (annee: number, extension: "pdf" | "csv", ms = Date.now()) =>
  `rentabilite-${annee}-${ms}.${extension}`;
