// Table layout choices per module (density, alignment and padding per column or cell), shared by the
// module's list table and its list statements.
import { estObjet } from "../core";

export type Densite = "compact" | "normal" | "confort";
export type AlignementH = "left" | "center" | "right";
export type AlignementV = "top" | "middle" | "bottom";

export interface MiseEnPageCellule {
  h: AlignementH;
  v: AlignementV;
  pad: Densite;
}

export type MiseEnPagePartielle = Partial<MiseEnPageCellule>;

export interface PreferencesTableau {
  densiteGlobale: Densite;
  colonnes: Record<string, MiseEnPagePartielle>;
  cellules: Record<string, MiseEnPagePartielle>;
}

export const CLE_PREFERENCES_TABLEAU = "vantro-table-align-v1";
export const ID_ENTETE = "__header__";

const DENSITES: readonly Densite[] = ["compact", "normal", "confort"];
const HORIZONTAUX: readonly AlignementH[] = ["left", "center", "right"];
const VERTICAUX: readonly AlignementV[] = ["top", "middle", "bottom"];

export const estDensite = (v: unknown): v is Densite => DENSITES.includes(v as Densite);

export function preferencesParDefaut(): PreferencesTableau {
  return { densiteGlobale: "normal", colonnes: {}, cellules: {} };
}

function nettoyerEntree(v: unknown): MiseEnPagePartielle | undefined {
  if (!estObjet(v)) return undefined;
  const e: MiseEnPagePartielle = {};
  if (HORIZONTAUX.includes(v.h as AlignementH)) e.h = v.h as AlignementH;
  if (VERTICAUX.includes(v.v as AlignementV)) e.v = v.v as AlignementV;
  if (estDensite(v.pad)) e.pad = v.pad;
  return Object.keys(e).length ? e : undefined;
}

function nettoyerCarte(v: unknown): Record<string, MiseEnPagePartielle> {
  const sortie: Record<string, MiseEnPagePartielle> = {};
  if (!estObjet(v)) return sortie;
  for (const [cle, brut] of Object.entries(v)) {
    const e = nettoyerEntree(brut);
    if (e) sortie[cle] = e;
  }
  return sortie;
}

/** Keeps only allowed members; an entry left empty is dropped, an unknown density becomes normal. */
export function nettoyerPreferences(v: unknown): PreferencesTableau {
  if (!estObjet(v)) return preferencesParDefaut();
  return {
    densiteGlobale: estDensite(v.densiteGlobale) ? v.densiteGlobale : "normal",
    colonnes: nettoyerCarte(v.colonnes),
    cellules: nettoyerCarte(v.cellules),
  };
}

function lireTout(): Record<string, unknown> {
  try {
    const texte = localStorage.getItem(CLE_PREFERENCES_TABLEAU);
    const brut: unknown = texte ? JSON.parse(texte) : undefined;
    return estObjet(brut) ? brut : {};
  } catch {
    return {};
  }
}

export function preferencesTableau(moduleId: string): PreferencesTableau {
  return nettoyerPreferences(lireTout()[moduleId]);
}

export function enregistrerPreferencesTableau(moduleId: string, prefs: unknown): PreferencesTableau {
  const propres = nettoyerPreferences(prefs);
  try {
    const tout = lireTout();
    tout[moduleId] = propres;
    localStorage.setItem(CLE_PREFERENCES_TABLEAU, JSON.stringify(tout));
  } catch {
    // Storage refused: the preferences still apply until the screen is left.
  }
  return propres;
}

export function reinitialiserPreferencesTableau(moduleId: string): PreferencesTableau {
  return enregistrerPreferencesTableau(moduleId, preferencesParDefaut());
}

export const cleCellule = (idFiche: string, cle: string) => `${idFiche}::${cle}`;

/** Merges members into one column's entry. */
export function modifierColonne(
  prefs: PreferencesTableau,
  cle: string,
  membres: MiseEnPagePartielle,
): PreferencesTableau {
  return { ...prefs, colonnes: { ...prefs.colonnes, [cle]: { ...prefs.colonnes[cle], ...membres } } };
}

/** Merges members into one cell's entry (the header cell uses the record id "__header__"). */
export function modifierCellule(
  prefs: PreferencesTableau,
  idFiche: string,
  cle: string,
  membres: MiseEnPagePartielle,
): PreferencesTableau {
  const c = cleCellule(idFiche, cle);
  return { ...prefs, cellules: { ...prefs.cellules, [c]: { ...prefs.cellules[c], ...membres } } };
}

/** Number shown on the "Alignement" button. */
export function nombreChoix(prefs: PreferencesTableau): number {
  return (
    Object.keys(prefs.cellules).length +
    Object.keys(prefs.colonnes).length +
    (prefs.densiteGlobale !== "normal" ? 1 : 0)
  );
}

const MOTS_CALCULE_NUMERIQUE = [
  "total",
  "reste",
  "valeur",
  "montant",
  "cout",
  "recette",
  "solde",
  "net",
  "brut",
  "prix",
  "part",
  "ecart",
  "arriere",
  "avance",
  "moyenne",
  "note",
  "taux",
  "qte",
  "quantite",
  "nb",
  "nombre",
];
const MOTS_NUMERIQUE = [
  "montant",
  "prix",
  "total",
  "reste",
  "solde",
  "tarif",
  "cout",
  "recette",
  "salaire",
  "frais",
  "ecolage",
  "acompte",
  "versement",
  "qte",
  "quantite",
  "moyenne",
];
const DEBUTS_CENTRES = [
  "code",
  "ref",
  "reference",
  "numero",
  "num",
  "matricule",
  "immatriculation",
  "prefixe",
  "identifiant",
];

/** Default alignment of a column from its key and kind: numbers right, codes, dates and statuses centred. */
export function alignementParDefaut(cle: string, type: string): AlignementH {
  const k = cle.toLowerCase();
  const t = (type || "").toLowerCase();
  const contient = (mots: readonly string[]) => mots.some((m) => k.includes(m));
  if (["montant", "decimal", "entier"].includes(t)) return "right";
  if (t === "calcule" ? contient(MOTS_CALCULE_NUMERIQUE) : contient(MOTS_NUMERIQUE)) return "right";
  const debut = k.trim();
  if (t === "date" || t === "statut") return "center";
  if (DEBUTS_CENTRES.some((m) => debut.startsWith(m)) || /^id\b/.test(debut)) return "center";
  if (["date", "statut", "etat"].some((m) => k.includes(m))) return "center";
  return "left";
}

export function mettreEnPageCellule(
  prefs: PreferencesTableau,
  idFiche: string,
  cle: string,
  type: string,
): MiseEnPageCellule {
  const cellule = prefs.cellules[cleCellule(idFiche, cle)] ?? {};
  const colonne = prefs.colonnes[cle] ?? {};
  return {
    h: cellule.h ?? colonne.h ?? alignementParDefaut(cle, type),
    v: cellule.v ?? colonne.v ?? "middle",
    pad: cellule.pad ?? colonne.pad ?? prefs.densiteGlobale ?? "normal",
  };
}

/** Cell padding on screen and in the HTML rendering: vertical then horizontal, in px. */
export const REMPLISSAGE_ECRAN: Record<Densite, [number, number]> = {
  compact: [6, 9],
  normal: [10, 12],
  confort: [14, 16],
};
