// Reminders in stages, per lease and on the whole amount owed: a notice a few days before the due date, then
// "Relance", "Seconde relance" and "Mise en demeure" as the arrears age. Pure rules over the lease's account
// and the stages already sent (read from the journal); the screens only send what these say is due.
//
// The arrears of a lease date from its oldest receipt not fully settled. A late stage counts as sent for
// these arrears when it was sent on or after that date; once the account is settled nothing is due, and
// arrears that come later start again from "Relance". Each stage after the first also waits, after the one
// before it was sent, the gap between their delays: a tenant reminded late still gets the time between two
// reminders that the settings give.
import { bailCourtDansMois, echeanceDuBail } from "./preparation";
import { cleDate, compteDuBail, texte, type CompteBail, type IndexComptes } from "./compte";
import type { ValeursFiche } from "../core";
import { mensualiteAuJour } from "./revision";

export type Etape = "avis" | "relance" | "seconde" | "miseEnDemeure";

export const LIBELLES_ETAPES: Record<Etape, string> = {
  avis: "Avis d'échéance",
  relance: "Relance",
  seconde: "Seconde relance",
  miseEnDemeure: "Mise en demeure",
};

/** The late stages, in the order they are sent. */
export const ETAPES_RETARD = ["relance", "seconde", "miseEnDemeure"] as const;

/** Stages that come with an A4 letter. */
export const ETAPES_AVEC_LETTRE: readonly Etape[] = ["avis", "miseEnDemeure"];

export interface DelaisRelances {
  /** Days before the due date. */
  avis: number;
  /** Days late. */
  relance: number;
  seconde: number;
  miseEnDemeure: number;
  /** Days a formal notice gives to pay. */
  accorde: number;
}

export const DELAIS_DEFAUT: Readonly<DelaisRelances> = {
  avis: 3,
  relance: 5,
  seconde: 15,
  miseEnDemeure: 30,
  accorde: 8,
};

/** The delays of the settings (a profile saved before they existed has the defaults). */
export function delaisDe(s: Record<string, unknown>): DelaisRelances {
  const lire = (cle: string, defaut: number) => {
    const v = s[cle];
    return typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= 365 ? v : defaut;
  };
  return {
    avis: lire("delaiAvisEcheance", DELAIS_DEFAUT.avis),
    relance: lire("delaiRelance", DELAIS_DEFAUT.relance),
    seconde: lire("delaiSecondeRelance", DELAIS_DEFAUT.seconde),
    miseEnDemeure: lire("delaiMiseEnDemeure", DELAIS_DEFAUT.miseEnDemeure),
    accorde: lire("delaiAccordeMiseEnDemeure", DELAIS_DEFAUT.accorde),
  };
}

/** Why a set of delays cannot be kept, or null: whole days from 0 to 365, the late ones increasing. */
export function erreurDelais(d: DelaisRelances): string | null {
  const valeurs = [d.avis, d.relance, d.seconde, d.miseEnDemeure, d.accorde];
  if (valeurs.some((v) => !Number.isInteger(v) || v < 0 || v > 365))
    return "Chaque délai est un nombre entier de jours, de 0 à 365.";
  if (d.relance < 1) return "La relance vient au moins un jour après l'échéance.";
  if (d.accorde < 1) return "La mise en demeure accorde au moins un jour pour payer.";
  if (!(d.relance < d.seconde && d.seconde < d.miseEnDemeure))
    return "Les délais de retard vont croissant : relance, puis seconde relance, puis mise en demeure.";
  return null;
}

/** A stage sent, as its journal entry tells it. */
export interface EtapeEnvoyee {
  numeroBail: string;
  etape: Etape;
  /** Day it was sent, "AAAA-MM-JJ". */
  date: string;
  /** The due date it was about, "JJ/MM/AAAA": the coming one for a notice, the oldest unpaid one otherwise. */
  echeance: string;
  montant: number;
  utilisateur?: string;
}

export interface EtapeDue {
  bail: ValeursFiche;
  etape: Etape;
  /** What the stage asks: owed at the coming due date for a notice, owed today otherwise. */
  montant: number;
  /** "JJ/MM/AAAA": the coming due date (notice), the oldest unpaid one (late stages). */
  echeance: string;
  /** Days since the oldest unpaid due date (0 for a notice). */
  joursRetard: number;
  compte: CompteBail;
}

const JOUR_MS = 86_400_000;
const jourUtc = (cle: string) =>
  Date.UTC(Number(cle.slice(0, 4)), Number(cle.slice(5, 7)) - 1, Number(cle.slice(8, 10)));
export const ecartJours = (de: string, a: string) => Math.round((jourUtc(a) - jourUtc(de)) / JOUR_MS);
const ajouterJours = (cle: string, n: number) =>
  new Date(jourUtc(cle) + n * JOUR_MS).toISOString().slice(0, 10);
const affichage = (cle: string) => `${cle.slice(8, 10)}/${cle.slice(5, 7)}/${cle.slice(0, 4)}`;

/** The lease's next due date on or after today, "AAAA-MM-JJ" (this month's, else next month's). */
export function prochaineEcheance(
  bail: ValeursFiche,
  aujourdhui: string,
): { cle: string; mois: { annee: number; mois: number } } {
  const annee = Number(aujourdhui.slice(0, 4));
  const mois = Number(aujourdhui.slice(5, 7));
  const ce = { annee, mois };
  const cle = cleDate(echeanceDuBail(bail, ce));
  if (cle >= aujourdhui) return { cle, mois: ce };
  const suivant = mois === 12 ? { annee: annee + 1, mois: 1 } : { annee, mois: mois + 1 };
  return { cle: cleDate(echeanceDuBail(bail, suivant)), mois: suivant };
}

/** The day the next late stage of these arrears falls due ("AAAA-MM-JJ"), and which one; null when all were sent. */
export function prochaineEtapeRetard(
  debut: string,
  envoyees: readonly EtapeEnvoyee[],
  d: DelaisRelances,
): { etape: (typeof ETAPES_RETARD)[number]; le: string } | null {
  let precedente: { date: string; delai: number } | null = null;
  for (const etape of ETAPES_RETARD) {
    const delai = d[etape];
    // Sent for these arrears: on or after the day they began.
    const faite = envoyees
      .filter((e) => e.etape === etape && e.date >= debut)
      .sort((a, b) => a.date.localeCompare(b.date))[0];
    if (faite) {
      precedente = { date: faite.date, delai };
      continue;
    }
    let le = ajouterJours(debut, delai);
    if (precedente) {
      const apres = ajouterJours(precedente.date, delai - precedente.delai);
      if (apres > le) le = apres;
    }
    return { etape, le };
  }
  return null;
}

/** Whether a notice was already sent for that due date. */
function avisEnvoye(envoyees: readonly EtapeEnvoyee[], echeance: string): boolean {
  return envoyees.some((e) => e.etape === "avis" && e.echeance === echeance);
}

/**
 * The stages due today for one lease: at most one notice and one late stage. `envoyees` are this lease's
 * sent stages; `aujourdhui` is "AAAA-MM-JJ".
 */
export function etapesDuBail(
  bail: ValeursFiche,
  index: IndexComptes,
  envoyees: readonly EtapeEnvoyee[],
  d: DelaisRelances,
  aujourdhui: string,
): EtapeDue[] {
  const numero = texte(bail.numero_bail);
  if (!numero) return [];
  const compte = compteDuBail(numero, index, aujourdhui);
  const dues: EtapeDue[] = [];

  const debut = cleDate(compte.plusAncienneEcheance);
  if (compte.duAujourdhui > 0 && debut && debut < aujourdhui) {
    const suivante = prochaineEtapeRetard(debut, envoyees, d);
    if (suivante && suivante.le <= aujourdhui) {
      dues.push({
        bail,
        etape: suivante.etape,
        montant: compte.duAujourdhui,
        echeance: compte.plusAncienneEcheance,
        joursRetard: ecartJours(debut, aujourdhui),
        compte,
      });
    }
  }

  const { cle, mois } = prochaineEcheance(bail, aujourdhui);
  const echeance = affichage(cle);
  if (
    bailCourtDansMois(bail, mois) &&
    ecartJours(aujourdhui, cle) <= d.avis &&
    !avisEnvoye(envoyees, echeance)
  ) {
    // Owed once that due date has come: its receipt if it is already prepared, else one month of the lease.
    const aLaDate = compteDuBail(numero, index, cle);
    const prepare = compte.quittances.some((q) => cleDate(q.date_echeance) === cle);
    const montant = aLaDate.duAujourdhui + (prepare ? 0 : mensualiteAuJour(bail, echeance));
    if (montant > 0) dues.push({ bail, etape: "avis", montant, echeance, joursRetard: 0, compte });
  }
  return dues;
}

/** Every lease's stages due today, the latest arrears first, then the notices by due date. */
export function etapesDues(
  baux: readonly ValeursFiche[],
  index: IndexComptes,
  envoyees: readonly EtapeEnvoyee[],
  d: DelaisRelances,
  aujourdhui: string,
): EtapeDue[] {
  const parBail = new Map<string, EtapeEnvoyee[]>();
  for (const e of envoyees) {
    const l = parBail.get(e.numeroBail);
    if (l) l.push(e);
    else parBail.set(e.numeroBail, [e]);
  }
  const dues = baux.flatMap((b) =>
    etapesDuBail(b, index, parBail.get(texte(b.numero_bail)) ?? [], d, aujourdhui),
  );
  const rang = (e: EtapeDue) => (e.etape === "avis" ? 1 : 0);
  return dues.sort(
    (a, b) =>
      rang(a) - rang(b) ||
      b.joursRetard - a.joursRetard ||
      cleDate(a.echeance).localeCompare(cleDate(b.echeance)) ||
      texte(a.bail.numero_bail).localeCompare(texte(b.bail.numero_bail)),
  );
}
