// Saving receipts as PDF files: one receipt, or every fully paid receipt of a month in one file. Where this
// device keeps the journal, each receipt is journaled first and carries its check code and QR code.
import {
  enregistrerFichier,
  produirePdfDepuis,
  type ProfilDocument,
  type ResultatEnregistrement,
} from "../documents";
import { cleMois, libelleMois, moisDeQuittance, type Mois, type ValeursFiche } from "../core";
import {
  definitionQuittances,
  estSoldee,
  nomFichierQuittance,
  pageQuittance,
  titreDocumentLoyer,
  type PageQuittance,
} from "./quittance";
import { emettreRecu, texteQrRecu, type Emission } from "./verification";

/** A receipt's page; journaled through `emission` when given, dated on its first issue and with its code. */
export async function pageVerifiable(
  fiche: ValeursFiche,
  biens: readonly ValeursFiche[] | undefined,
  structure: ProfilDocument,
  emission?: Emission,
): Promise<PageQuittance> {
  const titre = titreDocumentLoyer(fiche);
  if (!emission || !titre) return pageQuittance(fiche, biens, structure);
  const recu = await emettreRecu(fiche, titre, emission);
  return {
    ...pageQuittance(fiche, biens, structure, recu.date),
    verification: { code: recu.code, texteQr: texteQrRecu(recu) },
  };
}

export async function exporterQuittance(
  fiche: ValeursFiche,
  biens: readonly ValeursFiche[] | undefined,
  structure: ProfilDocument,
  emission?: Emission,
): Promise<ResultatEnregistrement> {
  const page = await pageVerifiable(fiche, biens, structure, emission);
  const base64 = await produirePdfDepuis((largeur) => definitionQuittances([page], largeur));
  return enregistrerFichier(nomFichierQuittance(fiche), "application/pdf", base64, false);
}

/** Fully paid receipts of a month, by receipt number. */
export function quittancesPayeesDuMois(fiches: readonly ValeursFiche[], mois: Mois): ValeursFiche[] {
  const cle = cleMois(mois);
  return fiches
    .filter((f) => estSoldee(f) && moisDeQuittance(f) && cleMois(moisDeQuittance(f) as Mois) === cle)
    .sort((a, b) => String(a.reference_loyer ?? "").localeCompare(String(b.reference_loyer ?? ""), "fr"));
}

/** Months that have fully paid receipts, latest first. */
export function moisAvecQuittances(fiches: readonly ValeursFiche[]): Mois[] {
  const mois = new Map<string, Mois>();
  for (const f of fiches) {
    const m = estSoldee(f) ? moisDeQuittance(f) : null;
    if (m) mois.set(cleMois(m), m);
  }
  return [...mois.entries()].sort((a, b) => (a[0] < b[0] ? 1 : -1)).map(([, m]) => m);
}

export function nomFichierQuittancesMois(mois: Mois): string {
  return `Quittances-${cleMois(mois)}.pdf`;
}

/** "Quittances du mois (PDF)": one page per paid receipt of the month. */
export async function exporterQuittancesMois(
  fiches: readonly ValeursFiche[],
  mois: Mois,
  biens: readonly ValeursFiche[] | undefined,
  structure: ProfilDocument,
  emission?: Emission,
): Promise<ResultatEnregistrement> {
  const payees = quittancesPayeesDuMois(fiches, mois);
  if (!payees.length) {
    return { ok: false, message: `Aucune quittance payée pour ${libelleMois(mois)}.` };
  }
  const pages: PageQuittance[] = [];
  for (const f of payees) pages.push(await pageVerifiable(f, biens, structure, emission));
  const base64 = await produirePdfDepuis((largeur) => definitionQuittances(pages, largeur));
  return enregistrerFichier(nomFichierQuittancesMois(mois), "application/pdf", base64, false);
}
