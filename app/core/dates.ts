// The one reader of stored and typed "JJ/MM/AAAA" dates. Every feature reads dates through it, so a date
// that a form refuses (31/02, 29/02 of a common year) is no date anywhere else either.

/** A calendar date. */
export interface DateSimple {
  annee: number;
  /** 1 to 12. */
  mois: number;
  jour: number;
}

const JOURS_PAR_MOIS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export const estBissextile = (a: number) => (a % 4 === 0 && a % 100 !== 0) || a % 400 === 0;

/** Days in a month (1 to 12) of a year. */
export function joursDuMois(annee: number, mois: number): number {
  return mois === 2 && estBissextile(annee) ? 29 : JOURS_PAR_MOIS[mois - 1];
}

/** The number written by n digits from `debut`, or -1 when one of them is not a digit. */
function nombre(s: string, debut: number, n: number): number {
  let v = 0;
  for (let i = debut; i < debut + n; i++) {
    const c = s.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    v = v * 10 + c;
  }
  return v;
}

/**
 * The three numbers of a "JJ/MM/AAAA" text (spaces around it allowed), not yet checked against the
 * calendar; null when the text has another shape. Read by hand rather than through a pattern and a Date:
 * the dashboard reads every record's dates on every redraw.
 */
export function decouperDate(valeur: unknown): DateSimple | null {
  if (typeof valeur !== "string") return null;
  const s = valeur.length === 10 ? valeur : valeur.trim();
  if (s.length !== 10 || s.charCodeAt(2) !== 47 || s.charCodeAt(5) !== 47) return null;
  const jour = nombre(s, 0, 2);
  const mois = nombre(s, 3, 2);
  const annee = nombre(s, 6, 4);
  return jour < 0 || mois < 0 || annee < 0 ? null : { annee, mois, jour };
}

/** A real calendar date written "JJ/MM/AAAA"; anything else (empty, "5/3/2024", 31/02) is no date. */
export function lireDate(valeur: unknown): DateSimple | null {
  const d = decouperDate(valeur);
  if (!d || d.mois < 1 || d.mois > 12 || d.jour < 1 || d.jour > joursDuMois(d.annee, d.mois)) return null;
  return d;
}
