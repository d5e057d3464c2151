// The module list: visible records (filter, search, sort), indicator input, status badges, phone columns.
import {
  cleTriDate,
  estChampMontant,
  type DefinitionChamp,
  type DefinitionModule,
  type Fiche,
} from "../core";

export type Sens = "asc" | "desc";
export const TOUS = "TOUS";

/** Accent- and case-insensitive form used by the search. */
export function normaliserRecherche(texte: string): string {
  return texte
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .trim();
}

// Records are immutable once loaded, so their searchable text is computed once per object.
const textes = new WeakMap<Fiche, string>();
// What a module's extension adds to a record's searchable text (a referenced record's name…).
const complements = new WeakMap<Fiche, (fiche: Fiche) => string>();

export function texteRecherche(enr: Fiche): string {
  let t = textes.get(enr);
  if (t === undefined) {
    t = normaliserRecherche(
      Object.values(enr)
        .map((v) => (v === undefined || v === null ? "" : String(v)))
        .join(" "),
    );
    const complement = complements.get(enr);
    if (complement) t = `${t} ${normaliserRecherche(complement(enr))}`;
    textes.set(enr, t);
  }
  return t;
}

/**
 * Gives each record what its module's extension adds to its searchable text: cheap, done at once, so that
 * a search typed before `preparerRecherche` ran still finds the referenced names.
 */
export function joindreComplement(fiches: readonly Fiche[], complement: (fiche: Fiche) => string): void {
  for (const fiche of fiches) {
    complements.set(fiche, complement);
    textes.delete(fiche);
  }
}

export function champStatut(config: DefinitionModule): DefinitionChamp | undefined {
  return config.champs.find((c) => c.type === "statut");
}

export function champsParCle(config: DefinitionModule): Map<string, DefinitionChamp> {
  return new Map(config.champs.map((c) => [c.cle, c]));
}

type Genre = "nombre" | "date" | "texte";

export function genreDeTri(champ: DefinitionChamp | undefined, cle: string): Genre {
  const type = champ?.type ?? "texte";
  if (estChampMontant(cle, type) || type === "entier" || type === "decimal") return "nombre";
  if (type === "date") return "date";
  return "texte";
}

const collation = new Intl.Collator("fr");

function enNombre(v: unknown): number {
  if (v === undefined || v === null || v === "") return 0;
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
}

function enTexte(v: unknown): string {
  return v === undefined || v === null ? "" : String(v);
}

function cleDeTri(genre: Genre, v: unknown): number | string {
  if (genre === "nombre") return enNombre(v);
  if (genre === "date") return cleTriDate(enTexte(v));
  return enTexte(v);
}

/**
 * Stable sort on one column. Keys are computed once per record rather than once per comparison,
 * which matters with tens of thousands of records.
 */
export function trierFiches(
  config: DefinitionModule,
  fiches: readonly Fiche[],
  triColonne: string,
  triSens: Sens,
): Fiche[] {
  if (!triColonne) return [...fiches];
  const genre = genreDeTri(champsParCle(config).get(triColonne), triColonne);
  const facteur = triSens === "asc" ? 1 : -1;
  const cles = fiches.map((f) => cleDeTri(genre, f[triColonne]));
  const ordre = fiches.map((_, i) => i);
  const comparer =
    genre === "texte"
      ? (a: number, b: number) => collation.compare(cles[a] as string, cles[b] as string)
      : genre === "nombre"
        ? (a: number, b: number) => (cles[a] as number) - (cles[b] as number)
        : (a: number, b: number) => (cles[a] < cles[b] ? -1 : cles[a] > cles[b] ? 1 : 0);
  ordre.sort((a, b) => facteur * comparer(a, b) || a - b);
  return ordre.map((i) => fiches[i]);
}

export function filtrerFiches(
  config: DefinitionModule,
  fiches: readonly Fiche[],
  filtreStatut: string,
  recherche: string,
): Fiche[] {
  const statut = champStatut(config);
  const terme = normaliserRecherche(recherche);
  let liste: Fiche[] = [...fiches];
  if (statut && filtreStatut !== TOUS) liste = liste.filter((e) => enTexte(e[statut.cle]) === filtreStatut);
  if (terme) liste = liste.filter((e) => texteRecherche(e).includes(terme));
  return liste;
}

export interface CriteresListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: Sens;
}

/** Records passing filter and search, sorted stably (equal values keep the load order). */
export function listeVisible(config: DefinitionModule, fiches: Fiche[], c: CriteresListe): Fiche[] {
  return filtrerFiches(
    config,
    trierFiches(config, fiches, c.triColonne, c.triSens),
    c.filtreStatut,
    c.recherche,
  );
}

/**
 * Filtering that reuses its last answer: a search that only grows narrows the previous result instead
 * of the whole list, so each keystroke costs less than the one before.
 */
export function creerFiltreIncremental() {
  let dernier: { base: readonly Fiche[]; filtre: string; terme: string; resultat: Fiche[] } | null = null;
  return (
    config: DefinitionModule,
    base: readonly Fiche[],
    filtreStatut: string,
    recherche: string,
  ): Fiche[] => {
    const terme = normaliserRecherche(recherche);
    const precedent =
      dernier && dernier.base === base && dernier.filtre === filtreStatut && terme.startsWith(dernier.terme)
        ? dernier
        : null;
    const resultat = !precedent
      ? filtrerFiches(config, base, filtreStatut, recherche)
      : terme === precedent.terme
        ? precedent.resultat
        : precedent.resultat.filter((e) => texteRecherche(e).includes(terme));
    dernier = { base, filtre: filtreStatut, terme, resultat };
    return resultat;
  };
}

/**
 * Computes the search texts in one go, so that no keystroke pays for them: done in slices, a keystroke typed
 * at once still waited for the rest. What an extension adds is searched like the record's own values.
 */
export function preparerRecherche(fiches: readonly Fiche[], complement?: (fiche: Fiche) => string): void {
  if (complement) joindreComplement(fiches, complement);
  for (const fiche of fiches) texteRecherche(fiche);
}

/** Newest first by modification time, compared as text. */
export function ordreDeChargement(enregistrements: Fiche[]): Fiche[] {
  return [...enregistrements].sort((a, b) => {
    const ma = enTexte(a.modifie_le);
    const mb = enTexte(b.modifie_le);
    return ma < mb ? 1 : ma > mb ? -1 : 0;
  });
}

/** Indicators ignore examples, unless the list holds nothing else. */
export function entreeIndicateurs(visibles: Fiche[]): Fiche[] {
  const reels = visibles.filter((e) => e.est_exemple !== true);
  return reels.length ? reels : visibles;
}

export type CouleurBadge = "vert" | "orange" | "rouge" | "gris" | "bleu";

export function couleurStatut(valeur: unknown): CouleurBadge {
  const v = enTexte(valeur).toLowerCase();
  if (/pay|valid|term|actif|service|confirm/.test(v)) return "vert";
  if (/attent|cours|bas|planif|garage|suivi/.test(v)) return "orange";
  if (/annul|rejet|retard|suspend/.test(v)) return "rouge";
  if (v.includes("archiv")) return "gris";
  return "bleu";
}

export type Alignement = "gauche" | "centre" | "droite";

export interface ColonneCompacte {
  cle: string;
  entete: string;
  alignement: Alignement;
  estMontant: boolean;
  estStatut: boolean;
  /** Fields whose values read on a second line of the cell (the first column only). */
  detail?: string[];
}

/** Amount test of the phone table: stricter than the value test (`valeur_stock` is not one). */
export function estMontantCompact(champ: DefinitionChamp): boolean {
  if (champ.type === "montant") return true;
  if (champ.type !== "calcule") return false;
  const cle = champ.cle.toLowerCase();
  return (
    /montant|solde|total|verse|attendu|arriere|avance|cout|prix|part_/.test(cle) && !/moyenne|pct/.test(cle)
  );
}

export function enteteCourt(libelle: string): string {
  const base = libelle.replace(/\s*\([^)]*\)/g, "").trim();
  const bas = base.toLowerCase();
  if (bas.startsWith("numéro") || bas.startsWith("numero") || bas.includes("n°")) return "Réf.";
  if (bas.startsWith("statut")) return "Statut";
  if (bas.startsWith("date")) return "Date";
  if (bas.startsWith("coût total") || bas.startsWith("cout total")) return "Coût";
  if (bas.startsWith("montant")) return "Montant";
  if (bas.startsWith("prix")) return "Prix";
  if (base.length <= 13) return base;
  const premier = base.split(/\s+/)[0];
  return premier.length >= 4 && premier.length <= 13 ? premier : base.slice(0, 12);
}

/** At most three columns for the phone list: first column, one amount, the status last. */
export function colonnesCompactes(config: DefinitionModule): ColonneCompacte[] {
  const champs = champsParCle(config);
  const colonnes = config.colonnes.map((cle) => champs.get(cle)).filter((c): c is DefinitionChamp => !!c);
  if (!colonnes.length) return [];
  const [premiere, ...suite] = colonnes;
  const statut = colonnes.find((c) => c.type === "statut");
  const montant = suite.find(estMontantCompact);
  const limite = statut ? 2 : 3;
  const prises = [premiere];
  for (const c of suite) {
    if (prises.length >= limite) break;
    if (c !== statut && c !== montant) prises.push(c);
  }
  if (montant && !prises.includes(montant)) {
    if (prises.length < limite) prises.push(montant);
    else if (prises.length >= 2) prises[prises.length - 1] = montant;
  }
  if (statut && statut !== premiere && prises.length < 3) prises.push(statut);
  return prises.map((c, i) => {
    const estMontant = estMontantCompact(c);
    const alignement: Alignement =
      estMontant || c.type === "entier" || c.type === "decimal"
        ? "droite"
        : c.type === "statut" || c.type === "date"
          ? "centre"
          : "gauche";
    return {
      cle: c.cle,
      entete: enteteCourt(c.libelle ?? c.cle),
      alignement,
      estMontant,
      estStatut: c.type === "statut",
      ...(i === 0 && config.detailCompact?.length ? { detail: config.detailCompact } : {}),
    };
  });
}

/** The second line of a phone row: the detail fields that hold something, joined by « · ». */
export function texteDetail(fiche: Fiche, detail: readonly string[] | undefined): string {
  return (detail ?? [])
    .map((cle) => fiche[cle])
    .filter((v) => v !== undefined && v !== null && String(v).trim() !== "")
    .map((v) => String(v).trim())
    .join(" · ");
}

/** Sums of the phone table's amount columns (rounded to cents); null when no totals row is drawn. */
export function totauxCompacts(colonnes: ColonneCompacte[], visibles: Fiche[]): (number | null)[] | null {
  if (!visibles.length || !colonnes.some((c) => c.estMontant)) return null;
  return colonnes.map((c) => {
    if (!c.estMontant) return null;
    let somme = 0;
    for (const e of visibles) {
      const v = e[c.cle];
      const n = typeof v === "number" ? v : v === "" || v === null || v === undefined ? NaN : Number(v);
      if (Number.isFinite(n)) somme += n;
    }
    return Math.round(somme * 100) / 100;
  });
}
