// Months of the rent cycle: "{Mois AAAA}" periods, the month a receipt bills, and due dates moved to another
// month (the same day, or the month's last day when it is shorter).
import { joursDuMois, lireDate } from "./dates";
import { NOMS_MOIS } from "./formats";

/** A month as a year and a month number (1 to 12). */
export interface Mois {
  annee: number;
  mois: number;
}

const sansAccents = (t: string) =>
  t
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .trim();
const NOMS_NORMALISES = NOMS_MOIS.map(sansAccents);

/** "Décembre 2026". */
export function libelleMois(m: Mois): string {
  return `${NOMS_MOIS[m.mois - 1]} ${m.annee}`;
}

/** Sortable key "2026-12". */
export function cleMois(m: Mois): string {
  return `${String(m.annee).padStart(4, "0")}-${String(m.mois).padStart(2, "0")}`;
}

export function moisSuivant(m: Mois, decalage = 1): Mois {
  const index = m.annee * 12 + (m.mois - 1) + decalage;
  return { annee: Math.floor(index / 12), mois: (index % 12) + 1 };
}

/** Reads "Novembre 2026" (any case, with or without accents); null for anything else. */
export function lirePeriode(texte: unknown): Mois | null {
  const m = /^\s*([\p{L}]+)\s+(\d{4})\s*$/u.exec(String(texte ?? ""));
  if (!m) return null;
  const i = NOMS_NORMALISES.indexOf(sansAccents(m[1]));
  return i < 0 ? null : { annee: Number(m[2]), mois: i + 1 };
}

/** The month a receipt bills: its period when that reads as a month, else the month of its due date. */
export function moisDeQuittance(fiche: Record<string, unknown>): Mois | null {
  const periode = lirePeriode(fiche.periode_loyer);
  if (periode) return periode;
  const d = lireDate(fiche.date_echeance);
  return d ? { annee: d.annee, mois: d.mois } : null;
}

export function joursDansMois(m: Mois): number {
  return joursDuMois(m.annee, m.mois);
}

/** The same day in another month, or that month's last day when it is shorter ("31/01" → "28/02"). */
export function echeanceDansMois(jour: number, m: Mois): string {
  const j = Math.min(Math.max(1, jour), joursDansMois(m));
  return `${String(j).padStart(2, "0")}/${String(m.mois).padStart(2, "0")}/${String(m.annee).padStart(4, "0")}`;
}

export function moisDeDate(d: Date): Mois {
  return { annee: d.getFullYear(), mois: d.getMonth() + 1 };
}
