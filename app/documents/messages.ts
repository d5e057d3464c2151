// Outcome texts of the module screen's document actions; each carries the orientation's label.
import { texteErreur } from "../plateforme/hote";
import { libelleOrientation } from "./orientation";
import type { Orientation } from "./partage";

type Issue = { ok: boolean; message?: string } | { erreur: unknown };

function composer(
  issue: Issue,
  orientation: Orientation,
  textes: { reussi: string; echec: string; erreur: string },
): string {
  const libelle = libelleOrientation(orientation);
  if ("erreur" in issue) return `${textes.erreur}${texteErreur(issue.erreur)}`;
  if (issue.message) return `${issue.message} (${libelle})`;
  return issue.ok ? `${textes.reussi} (${libelle}).` : textes.echec;
}

export const messageExportPdf = (issue: Issue, orientation: Orientation) =>
  composer(issue, orientation, {
    reussi: "Export PDF terminé",
    echec: "Échec de l'export PDF.",
    erreur: "Erreur export PDF : ",
  });

export const messageImpression = (issue: Issue, orientation: Orientation) =>
  composer(issue, orientation, {
    reussi: "Impression prête",
    echec: "Impression impossible.",
    erreur: "Erreur impression : ",
  });

export const messageFicheVierge = (issue: Issue, orientation: Orientation) =>
  composer(issue, orientation, {
    reussi: "Fiche vierge PDF générée",
    echec: "Échec fiche vierge.",
    erreur: "Erreur export PDF : ",
  });

/** "{module id}-{orientation}-{ms}.pdf", the name of exported sheets and statements. */
export const nomFichierDocument = (moduleId: string, orientation: Orientation, ms: number = Date.now()) =>
  `${moduleId}-${orientation}-${ms}.pdf`;

/** "{module id}-{orientation}.pdf", the name the preview shares under. */
export const nomFichierApercu = (moduleId: string, orientation: Orientation) =>
  `${moduleId}-${orientation}.pdf`;
