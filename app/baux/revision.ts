// Rent revision: a lease may carry a clause — a percentage every N years from its start, or a date and a new
// amount. The next revision not yet applied is worked out from the clause; applying it sets the new rent from
// its date and keeps the rent before it, so a month billed before that date keeps the old amount.
import {
  estBissextile,
  formaterMontant,
  mensualiteBail,
  REVISION_MONTANT,
  REVISION_POURCENTAGE,
  valeurNumerique,
  type ValeursFiche,
} from "../core";
import { cleDate, quittanceComptee, texte } from "./compte";

export const HORIZON_REVISION_JOURS = 60;

export interface RevisionPrevue {
  /** "JJ/MM/AAAA": the first due date that bills the new rent. */
  date: string;
  ancienLoyer: number;
  nouveauLoyer: number;
  /** The clause in words, for the letter. */
  clause: string;
}

const deux = (n: number) => String(n).padStart(2, "0");

/** The same day `ans` years later; 29 February becomes 28 February in a common year. */
export function dateApresAns(date: string, ans: number): string {
  const [j, m, a] = date.split("/").map(Number);
  const annee = a + ans;
  const jour = m === 2 && j === 29 && !estBissextile(annee) ? 28 : j;
  return `${deux(jour)}/${deux(m)}/${String(annee).padStart(4, "0")}`;
}

const pourcentage = (taux: number) => `${String(taux).replace(".", ",")} %`;

/** The next revision of the lease's clause not yet applied; null without a clause or once it is spent. */
export function prochaineRevision(bail: ValeursFiche, devise = "FCFA"): RevisionPrevue | null {
  if (texte(bail.statut) === "Terminé" || texte(bail.statut) === "Annulée") return null;
  const ancienLoyer = Math.max(0, valeurNumerique(bail.loyer_mensuel));
  const appliquee = cleDate(bail.revision_appliquee);
  const fin = cleDate(bail.date_fin);
  const avantLaFin = (date: string) => !fin || cleDate(date) <= fin;
  const type = texte(bail.revision_type);
  if (type === REVISION_POURCENTAGE) {
    const taux = valeurNumerique(bail.revision_taux);
    const periode = Math.trunc(valeurNumerique(bail.revision_periode));
    const debut = texte(bail.date_debut);
    if (taux <= 0 || periode < 1 || !cleDate(debut)) return null;
    for (let k = 1; k <= 200; k++) {
      const date = dateApresAns(debut, k * periode);
      if (appliquee && cleDate(date) <= appliquee) continue;
      if (!avantLaFin(date)) return null;
      return {
        date,
        ancienLoyer,
        nouveauLoyer: Math.round(ancienLoyer * (1 + taux / 100)),
        clause: `révision de ${pourcentage(taux)} tous les ${periode === 1 ? "ans" : `${periode} ans`} à compter du ${debut}`,
      };
    }
    return null;
  }
  if (type === REVISION_MONTANT) {
    const date = texte(bail.revision_date);
    const nouveau = valeurNumerique(bail.revision_montant);
    if (!cleDate(date) || nouveau <= 0 || !avantLaFin(date)) return null;
    if (appliquee && cleDate(date) <= appliquee) return null;
    return {
      date,
      ancienLoyer,
      nouveauLoyer: Math.round(nouveau),
      clause: `loyer porté à ${formaterMontant(Math.round(nouveau), devise)} à compter du ${date}`,
    };
  }
  return null;
}

const jourUtc = (cle: string) =>
  Date.UTC(Number(cle.slice(0, 4)), Number(cle.slice(5, 7)) - 1, Number(cle.slice(8, 10)));

/** Whole days from `aujourdhui` ("AAAA-MM-JJ") to a "JJ/MM/AAAA" date; negative once passed. */
export function joursAvant(date: string, aujourdhui: string): number {
  return Math.round((jourUtc(cleDate(date)) - jourUtc(aujourdhui)) / 86_400_000);
}

/** The revision to show and apply now: due within 60 days, or already due and not applied. */
export function revisionAVenir(
  bail: ValeursFiche,
  aujourdhui: string,
  devise = "FCFA",
): RevisionPrevue | null {
  const r = prochaineRevision(bail, devise);
  return r && joursAvant(r.date, aujourdhui) <= HORIZON_REVISION_JOURS ? r : null;
}

/**
 * What applying a revision changes on the lease: the new rent, the rent before it and the date from which
 * the new one bills. `date` and `nouveauLoyer` may be corrected by the owner.
 */
export function verifierRevision(
  bail: ValeursFiche,
  saisie: { date: string; nouveauLoyer: number | ""; clause?: string },
): { ok: false; erreur: string } | { ok: true; bail: ValeursFiche } {
  const date = saisie.date.trim();
  if (!cleDate(date)) return { ok: false, erreur: "Saisissez la date d'effet au format JJ/MM/AAAA." };
  const nouveau = saisie.nouveauLoyer === "" ? NaN : Number(saisie.nouveauLoyer);
  if (!Number.isFinite(nouveau) || nouveau <= 0 || !Number.isInteger(nouveau))
    return { ok: false, erreur: "Saisissez un nouveau loyer entier supérieur à zéro." };
  const debut = cleDate(bail.date_debut);
  if (debut && cleDate(date) <= debut)
    return {
      ok: false,
      erreur: `La révision doit prendre effet après le début du bail (${texte(bail.date_debut)}).`,
    };
  const appliquee = cleDate(bail.revision_appliquee);
  if (appliquee && cleDate(date) <= appliquee)
    return {
      ok: false,
      erreur: `Une révision est déjà appliquée au ${texte(bail.revision_appliquee)} : la suivante doit venir après.`,
    };
  return {
    ok: true,
    bail: {
      id: texte(bail.id),
      loyer_mensuel: nouveau,
      loyer_precedent: Math.max(0, valeurNumerique(bail.loyer_mensuel)),
      revision_appliquee: date,
      // Kept so that the letter can be drawn again later.
      revision_clause: saisie.clause ?? "",
    },
  };
}

/**
 * The lease's receipts already prepared for due dates on or after the revision's date, still billing the
 * month before it: the revision gives them the revised month (the changed records, whole). A receipt whose
 * amount was changed by hand stays as it is.
 */
export function quittancesAuNouveauLoyer(
  avant: ValeursFiche,
  apres: ValeursFiche,
  quittances: readonly ValeursFiche[],
): ValeursFiche[] {
  const numero = texte(avant.numero_bail);
  const date = cleDate(apres.revision_appliquee);
  const ancien = mensualiteBail(avant);
  const nouveau = mensualiteBail(apres);
  if (!numero || !date || ancien === nouveau) return [];
  return quittances
    .filter((q) => texte(q.numero_bail) === numero && quittanceComptee(q))
    .filter((q) => cleDate(q.date_echeance) >= date && valeurNumerique(q.prix_unitaire) === ancien)
    .map((q) => ({ ...q, prix_unitaire: nouveau }));
}

/**
 * What one month of the lease bills for a due date: rent plus charges, with the rent before the last applied
 * revision when the due date comes before it.
 */
export function mensualiteAuJour(bail: ValeursFiche, echeance: string): number {
  const revision = cleDate(bail.revision_appliquee);
  if (!revision || !cleDate(echeance) || cleDate(echeance) >= revision) return mensualiteBail(bail);
  return mensualiteBail({ ...bail, loyer_mensuel: bail.loyer_precedent });
}
