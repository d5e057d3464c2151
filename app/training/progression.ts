// Training progress, one record per learner and module in the `formation` store, and the scoring of an
// evaluation. A learner is a full name, so two accounts with the same name share their progress.
import { dateDuJour, enUneTransaction, ouvrirBase, STORE_FORMATION, type DefinitionModule } from "../core";
import { POINTS_PAR_BONNE_REPONSE, QUESTIONS_PAR_MODULE, questionsModule, SEUIL_REUSSITE } from "./questions";

export interface ProgressionFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: "reussi" | "en_cours";
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

/** Chosen option per question, in question order; null while unanswered. */
export type Reponses = readonly (number | null | undefined)[];

export type ResultatEvaluation =
  | { ok: false; message: string }
  | {
      ok: true;
      bonnes: number;
      note: number;
      reussi: boolean;
      progression: ProgressionFormation;
      message: string;
    };

export const MESSAGE_EVALUATION_INCOMPLETE =
  "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.";

export const idProgression = (apprenant: string, moduleId: string) => `${apprenant}::${moduleId}`;

/** Last four digits of the time in milliseconds, as the certificate and diploma references use. */
export const quatreChiffres = (ms: number) => String(Math.trunc(ms)).padStart(4, "0").slice(-4);

export const referenceCertificat = (moduleId: string, ms: number) =>
  `CERT-KLV-${moduleId.toUpperCase()}-${quatreChiffres(ms)}`;

function reponseValide(r: number | null | undefined): r is number {
  return typeof r === "number" && Number.isInteger(r) && r >= 0 && r < 3;
}

/**
 * The new progress record from the stored one and this attempt: the best score is kept, the first
 * success date and the reference never change once set.
 */
export function progressionApres(
  precedente: ProgressionFormation | undefined,
  apprenant: string,
  moduleId: string,
  note: number,
  maintenant: Date,
): ProgressionFormation {
  const meilleure = Math.max(precedente?.note ?? 0, note);
  const progression: ProgressionFormation = {
    id: idProgression(apprenant, moduleId),
    apprenant_id: apprenant,
    module_id: moduleId,
    etat: meilleure >= SEUIL_REUSSITE ? "reussi" : "en_cours",
    note: meilleure,
    reference: precedente?.reference || referenceCertificat(moduleId, maintenant.getTime()),
  };
  const aujourdhui = dateDuJour(maintenant);
  const reussite =
    meilleure >= SEUIL_REUSSITE ? (precedente?.date_reussite ?? aujourdhui) : precedente?.date_reussite;
  const delivrance =
    meilleure >= SEUIL_REUSSITE ? (precedente?.date_delivrance ?? aujourdhui) : precedente?.date_delivrance;
  if (reussite) progression.date_reussite = reussite;
  if (delivrance) progression.date_delivrance = delivrance;
  return progression;
}

/** Every progress record of a learner, by module id. */
export async function lireProgressions(apprenant: string): Promise<Record<string, ProgressionFormation>> {
  const db = await ouvrirBase();
  const lignes = (await db.getAllFromIndex(
    STORE_FORMATION,
    "apprenant_id",
    apprenant,
  )) as ProgressionFormation[];
  return Object.fromEntries(lignes.map((p) => [p.module_id, p]));
}

/**
 * Scores an evaluation and stores the learner's progress in one transaction. An incomplete evaluation
 * stores nothing. The message judges this attempt's score, not the best one.
 */
export async function noterEvaluation(
  module: DefinitionModule,
  reponses: Reponses,
  apprenant: string,
  maintenant: Date = new Date(),
): Promise<ResultatEvaluation> {
  const questions = questionsModule(module);
  const repondues = questions.filter((_, i) => reponseValide(reponses[i])).length;
  if (repondues < QUESTIONS_PAR_MODULE) return { ok: false, message: MESSAGE_EVALUATION_INCOMPLETE };
  const bonnes = questions.filter((q, i) => reponses[i] === q.correcte).length;
  const note = bonnes * POINTS_PAR_BONNE_REPONSE;
  const progression = await enUneTransaction([STORE_FORMATION], async (tx) => {
    const store = tx.objectStore(STORE_FORMATION);
    const precedente = (await store.get(idProgression(apprenant, module.id))) as
      ProgressionFormation | undefined;
    const suivante = progressionApres(precedente, apprenant, module.id, note, maintenant);
    await store.put(suivante);
    return suivante;
  });
  const reussi = note >= SEUIL_REUSSITE;
  const message = reussi
    ? `Évaluation réussie pour « ${module.nom} » : ${note}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`
    : `Note obtenue : ${note}/20 (${bonnes}/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.`;
  return { ok: true, bonnes, note, reussi, progression, message };
}
