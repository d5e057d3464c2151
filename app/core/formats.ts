// Value formats: dates "JJ/MM/AAAA", numbers in inputs, amounts in the display currency, countries.
// Pure functions (except dateDuJour): bad input gives a result object or a neutral value, never a throw.
import { decouperDate, joursDuMois } from "./dates";
import type { TypeChamp } from "./types";

export const DEVISE_PAR_DEFAUT = "FCFA";

/** Month names as dates and periods print them. */
export const NOMS_MOIS: readonly string[] = [
  "Janvier",
  "Février",
  "Mars",
  "Avril",
  "Mai",
  "Juin",
  "Juillet",
  "Août",
  "Septembre",
  "Octobre",
  "Novembre",
  "Décembre",
];

export const MESSAGES_DATE = {
  format: "Format attendu : JJ/MM/AAAA (ex. 20/11/2026).",
  mois: "Le mois doit être compris entre 01 et 12.",
  annee: "L'année doit être comprise entre 1900 et 2100.",
  jour: "Le jour doit être compris entre 01 et 31.",
  obligatoire: "La date est obligatoire (format JJ/MM/AAAA).",
  inexistante: (texte: string) => `La date ${texte} n'existe pas dans le calendrier.`,
} as const;

export type ResultatDate = { valide: true; iso: string } | { valide: false; erreur: string };
export type ResultatSaisieDate = { valide: true } | { valide: false; erreur: string };

const RE_ISO_DEBUT = /^(\d{4})-(\d{2})-(\d{2})/;

/** The typed or stored date as the calendar knows it, or the French sentence that says what is wrong. */
export function validerDate(texte: string): ResultatDate {
  const t = String(texte ?? "").trim();
  const d = decouperDate(t);
  if (!d) return { valide: false, erreur: MESSAGES_DATE.format };
  const { jour, mois, annee } = d;
  if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGES_DATE.mois };
  if (annee < 1900 || annee > 2100) return { valide: false, erreur: MESSAGES_DATE.annee };
  if (jour < 1 || jour > joursDuMois(annee, mois)) {
    return { valide: false, erreur: MESSAGES_DATE.inexistante(t) };
  }
  return { valide: true, iso: `${t.slice(6)}-${t.slice(3, 5)}-${t.slice(0, 2)}` };
}

/** Check while typing: an incomplete date shows no error, except an impossible day or month. */
export function validerDateSaisie(texte: string, obligatoire: boolean): ResultatSaisieDate {
  const t = String(texte ?? "").trim();
  if (t === "") return obligatoire ? { valide: false, erreur: MESSAGES_DATE.obligatoire } : { valide: true };
  const chiffres = t.replace(/\D/g, "");
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MESSAGES_DATE.jour };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGES_DATE.mois };
  }
  if (t.length === 10) {
    const r = validerDate(t);
    return r.valide ? { valide: true } : r;
  }
  return { valide: true };
}

export function dateIsoVersAffichage(texte: string): string {
  const t = String(texte ?? "");
  const m = RE_ISO_DEBUT.exec(t);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : t;
}

function deuxChiffres(n: number): string {
  return String(n).padStart(2, "0");
}

/** Today's local calendar date (not UTC). */
export function dateDuJour(maintenant: Date = new Date()): string {
  const annee = String(maintenant.getFullYear()).padStart(4, "0");
  return `${deuxChiffres(maintenant.getDate())}/${deuxChiffres(maintenant.getMonth() + 1)}/${annee}`;
}

export function masquerDate(brut: string): string {
  const t = String(brut ?? "").trim();
  if (RE_ISO_DEBUT.test(t)) return dateIsoVersAffichage(t);
  const c = t.replace(/\D/g, "").slice(0, 8);
  if (c.length <= 2) return c;
  if (c.length <= 4) return `${c.slice(0, 2)}/${c.slice(2)}`;
  return `${c.slice(0, 2)}/${c.slice(2, 4)}/${c.slice(4)}`;
}

/** Sort key of a stored date: valid-looking dates sort chronologically, anything else by its own text. */
export function cleTriDate(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return "";
  const t = String(valeur);
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : t;
}

/** Digits of a whole number, grouped by three with plain spaces. */
function grouperEntier(absolu: number): string {
  const chiffres = Number.isSafeInteger(absolu) ? String(absolu) : BigInt(absolu).toString();
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, " ");
}

function enNombre(valeur: unknown): number {
  const n = typeof valeur === "number" ? valeur : Number(valeur);
  return Number.isFinite(n) ? n : 0;
}

export function formaterMontant(valeur: unknown, devise: string = DEVISE_PAR_DEFAUT): string {
  const texteDevise = devise === undefined || devise === null || devise === "" ? DEVISE_PAR_DEFAUT : devise;
  // Math.round rounds halves towards +∞: 2.5 → 3, −2.5 → −2.
  const arrondi = Math.round(enNombre(valeur));
  const signe = arrondi < 0 ? "-" : "";
  return `${signe}${grouperEntier(Math.abs(arrondi))} ${texteDevise}`;
}

const MOTS_MONTANT_VALEUR = ["total", "reste", "valeur", "montant", "cout", "recette"];

/** Whether a field's values are shown as amounts (lists, sheets, documents). */
export function estChampMontant(cle: string, type: TypeChamp | string): boolean {
  if (type === "montant") return true;
  if (type !== "calcule") return false;
  const c = String(cle ?? "");
  return MOTS_MONTANT_VALEUR.some((mot) => c.includes(mot));
}

const RE_DEVISE_NOMMEE = /(?:\b(?:FCFA|XAF|XOF|CDF)\b|\bF\s*CFA\b)/i;
const RE_CLE_MONTANT_LIBELLE = /montant|solde|total|part_|reste|arriere|avance|cout|prix/i;
const RE_CLE_PAS_MONTANT = /moyenne|pct|pourcent/i;

/** Whether a field's label carries the currency suffix (differs from the value test on purpose). */
export function estMontantPourLibelle(cle: string, type: TypeChamp | string, libelle: string): boolean {
  if (type === "montant") return true;
  if (type !== "calcule") return false;
  const c = String(cle ?? "");
  if (RE_CLE_PAS_MONTANT.test(c)) return false;
  return RE_DEVISE_NOMMEE.test(String(libelle ?? "")) || RE_CLE_MONTANT_LIBELLE.test(c);
}

function echapperRegex(texte: string): string {
  return texte.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** The label with exactly one "(devise)" suffix when it is an amount, and none otherwise. */
export function libelleAvecDevise(libelle: string, estMontant: boolean, devise?: string | null): string {
  const d = (devise === undefined || devise === null || devise === "" ? DEVISE_PAR_DEFAUT : devise).trim();
  let l = String(libelle ?? "");
  if (d !== "") l = l.replace(new RegExp(`(?:\\s*\\(\\s*${echapperRegex(d)}\\s*\\))+`, "gi"), "");
  l = l.replace(/\(\s*(?:FCFA|XAF|XOF|CDF|USD|EUR|F\s*CFA)\s*\)/gi, "");
  l = l.replace(/\([^()]*(?:FCFA|XAF|XOF|CDF)[^()]*\)/gi, "");
  l = l.replace(/\s{2,}/g, " ").trim();
  return estMontant && d !== "" ? `${l} (${d})` : l;
}

const RE_BLANCS = /[\s\u00a0\u202f]/g;

function arrondirDecimales(absolu: number, decimales: number): number {
  // Through the decimal text, so 1.00005 rounds up as written (half away from zero on the magnitude).
  if (absolu >= 1e15) return Math.round(absolu);
  return Number(`${Math.round(Number(`${absolu}e${decimales}`))}e-${decimales}`);
}

/** Text of a number input: plain stored form while focused, French grouping otherwise. */
export function afficherNombre(valeur: unknown, type: TypeChamp | string, focus: boolean): string {
  if (valeur === undefined || valeur === null || valeur === "") return "";
  const brut = String(valeur);
  if (focus) return brut;
  const nettoye = brut.replace(RE_BLANCS, "").replace(",", ".");
  const n = nettoye === "" ? NaN : Number(nettoye);
  if (!Number.isFinite(n)) return brut;
  if (type === "decimal") {
    const arrondi = arrondirDecimales(Math.abs(n), 4);
    if (arrondi === 0) return "0";
    const [entiere, fraction] = String(arrondi).includes("e")
      ? [String(Math.trunc(arrondi)), ""]
      : String(arrondi).split(".");
    const texte = grouperEntier(Number(entiere)) + (fraction ? `,${fraction}` : "");
    return n < 0 ? `-${texte}` : texte;
  }
  const tronque = Math.trunc(n);
  if (tronque === 0) return "0";
  return `${tronque < 0 ? "-" : ""}${grouperEntier(Math.abs(tronque))}`;
}

/** Number typed into an input, or "" when nothing readable remains. */
export function lireNombreSaisi(texte: string, decimalesAutorisees: boolean): number | "" {
  let t = String(texte ?? "")
    .replace(RE_BLANCS, "")
    .replace(",", ".");
  t = decimalesAutorisees ? t.replace(/[^0-9.-]/g, "") : t.replace(/[^0-9-]/g, "");
  if (t === "" || t === "-" || t === "." || t === "-.") return "";
  // Number() would accept forms like "1e5" or "0x1f"; only plain signed decimals get through here.
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(t)) return "";
  const n = Number(t);
  return Number.isFinite(n) ? n : "";
}

export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  devise: string;
  deviseAffichee: string;
}

export const tablePays: readonly Pays[] = [
  { nom: "Cameroun", code: "CM", indicatif: "+237", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "République centrafricaine", code: "CF", indicatif: "+236", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "République du Congo", code: "CG", indicatif: "+242", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "Gabon", code: "GA", indicatif: "+241", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "Tchad", code: "TD", indicatif: "+235", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "Bénin", code: "BJ", indicatif: "+229", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Burkina Faso", code: "BF", indicatif: "+226", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Côte d'Ivoire", code: "CI", indicatif: "+225", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Mali", code: "ML", indicatif: "+223", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Niger", code: "NE", indicatif: "+227", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Sénégal", code: "SN", indicatif: "+221", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Togo", code: "TG", indicatif: "+228", devise: "XOF", deviseAffichee: "FCFA" },
  {
    nom: "République démocratique du Congo",
    code: "CD",
    indicatif: "+243",
    devise: "CDF",
    deviseAffichee: "CDF",
  },
];

/** Country of the default organisation profile, and the answer for an unknown code. */
export const PAYS_PAR_DEFAUT: Pays = tablePays[2];

export function paysParCode(code: string | null | undefined): Pays {
  return tablePays.find((p) => p.code === code) ?? PAYS_PAR_DEFAUT;
}

/** Same table under its first name. */
export const pays = tablePays;
