// The one check of a record against the catalogue, run at every door a record comes in by (the LAN's
// changes pulled on the main device, sync packages, backups, CSV). A record is flat: each value is text,
// a number, yes/no or empty, within size. Inside the application, code may then trust what it reads.
//
// Reading is the other half: a value stored before these checks existed may still be an object, so
// `ficheLisible` turns such values into text before any screen formats them.
import { moduleParTable } from "./catalogue";
import type { DefinitionChamp, DefinitionModule, Tombstone, ValeursFiche } from "./types";

/** The LAN server's bound on one record, so a record accepted here can always be published. */
export const TAILLE_MAX_FICHE = 256 * 1024;
/** `id` and `op_uuid`: a UUID is 36 characters; this leaves room for other devices' forms. */
export const LONGUEUR_MAX_IDENTIFIANT = 200;
export const LONGUEUR_MAX_CLE = 100;
/** Fields beyond the catalogue's, kept as they come (extensions, other versions). */
export const MAX_CHAMPS_SUPPLEMENTAIRES = 64;

const TYPES_NOMBRE = new Set(["entier", "decimal", "montant", "calcule"]);
const CLES_INTERDITES = new Set(["__proto__", "constructor", "prototype"]);
const CHAMPS_IDENTIFIANTS = ["id", "op_uuid"] as const;
const CHAMPS_DATES = ["cree_le", "modifie_le"] as const;
const CHAMPS_BOOLEENS = ["est_exemple", "est_formation"] as const;

export type ResultatValidation = { ok: true; fiche: ValeursFiche } | { ok: false; erreur: string };

export interface OptionsValidation {
  /** Packages and backups name every record; a LAN upsert of a new record may not. */
  exigerId?: boolean;
}

const estObjetSimple = (v: unknown): v is Record<string, unknown> =>
  v !== null && typeof v === "object" && !Array.isArray(v);

/** A value the stores and screens handle as it is. */
export function estValeurSimple(v: unknown): v is string | number | boolean | null {
  return (
    v === null ||
    typeof v === "string" ||
    typeof v === "boolean" ||
    (typeof v === "number" && Number.isFinite(v))
  );
}

/** Any value as text, never throwing: objects by their JSON text, whatever their methods say. */
export function texteSur(v: unknown): string {
  if (v === undefined || v === null) return "";
  if (typeof v === "string") return v;
  if (typeof v === "number" || typeof v === "boolean" || typeof v === "bigint") return String(v);
  try {
    const json = JSON.stringify(v);
    if (typeof json === "string") return json;
  } catch {
    // A cycle or a getter that throws: fall through to the plain description.
  }
  return Array.isArray(v) ? "[liste]" : "[objet]";
}

/** A numeric text as the form and CSV write it: spaces of grouping allowed, comma or point for decimals. */
function nombreDepuisTexte(t: string): number | undefined {
  const net = t.replace(/[\s\u00a0\u202f]/g, "").replace(",", ".");
  if (!/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(net)) return undefined;
  const n = Number(net);
  return Number.isFinite(n) ? n : undefined;
}

type Coercion = { ok: true; valeur: unknown } | { ok: false; raison: string };

/** A simple value made into what the field's type stores; refused when it cannot be read that way. */
function selonChamp(champ: DefinitionChamp, v: string | number | boolean | null): Coercion {
  if (v === null) return { ok: true, valeur: null };
  if (TYPES_NOMBRE.has(champ.type)) {
    if (typeof v === "number") return { ok: true, valeur: v };
    if (typeof v === "string") {
      if (v.trim() === "") return { ok: true, valeur: "" };
      const n = nombreDepuisTexte(v);
      return n === undefined ? { ok: false, raison: "attend un nombre" } : { ok: true, valeur: n };
    }
    return { ok: false, raison: "attend un nombre" };
  }
  if (champ.type === "booleen") {
    if (typeof v === "boolean") return { ok: true, valeur: v };
    if (v === "true" || v === "false") return { ok: true, valeur: v === "true" };
    if (v === "") return { ok: true, valeur: null };
    return { ok: false, raison: "attend oui ou non" };
  }
  // Text fields: a number or yes/no read from another device is kept as its text.
  return { ok: true, valeur: typeof v === "string" ? v : String(v) };
}

// Each module's fields by key, made once: a batch checks thousands of records of the same module.
const parModule = new WeakMap<DefinitionModule, Map<string, DefinitionChamp>>();

function champsParCle(module: DefinitionModule): Map<string, DefinitionChamp> {
  let champs = parModule.get(module);
  if (!champs) parModule.set(module, (champs = new Map(module.champs.map((c) => [c.cle, c]))));
  return champs;
}

function designation(module: DefinitionModule, valeurs: Record<string, unknown>): string {
  const id = valeurs.id;
  const court = typeof id === "string" || typeof id === "number" ? String(id).slice(0, 40) : "";
  return court ? `« ${module.nom} », fiche ${court}` : `« ${module.nom} »`;
}

/**
 * Checks one record of a module store and returns it with each value in the kind its field stores.
 * Never throws; the refusal says in French which field is wrong and why.
 */
export function validerFiche(
  table: string,
  valeurs: unknown,
  options: OptionsValidation = {},
): ResultatValidation {
  const module = moduleParTable(table);
  if (!module)
    return { ok: false, erreur: `Fiche refusée : module inconnu « ${texteSur(table).slice(0, 60)} ».` };
  if (!estObjetSimple(valeurs))
    return {
      ok: false,
      erreur: `Fiche refusée pour « ${module.nom} » : ce n'est pas une fiche (valeurs des champs attendues).`,
    };
  const refus = (raison: string) => ({
    ok: false as const,
    erreur: `Fiche refusée (${designation(module, valeurs)}) : ${raison}.`,
  });
  const champs = champsParCle(module);
  const fiche: ValeursFiche = {};
  let taille = 0;
  let supplementaires = 0;

  for (const cle of Object.keys(valeurs)) {
    const brute = valeurs[cle];
    if (CLES_INTERDITES.has(cle) || cle.length > LONGUEUR_MAX_CLE)
      return refus(`nom de champ refusé « ${cle.slice(0, 40)} »`);
    const champ = champs.get(cle);
    if (brute === undefined) continue;
    const nom = () => (champ ? `le champ « ${champ.libelle} »` : `le champ « ${cle} »`);
    if (!estValeurSimple(brute)) {
      return refus(
        typeof brute === "number"
          ? `${nom()} contient un nombre illisible`
          : `${nom()} contient une valeur composée (objet ou liste) ; seuls du texte, un nombre, oui/non ou le vide sont acceptés`,
      );
    }
    taille += cle.length + (typeof brute === "string" ? brute.length : 8);
    if (taille > TAILLE_MAX_FICHE) return refus("la fiche dépasse 256 Ko");
    if (champ) {
      const c = selonChamp(champ, brute);
      if (!c.ok) return refus(`${nom()} ${c.raison}`);
      fiche[cle] = c.valeur;
      continue;
    }
    if ((CHAMPS_IDENTIFIANTS as readonly string[]).includes(cle)) {
      if (brute === null || brute === "") continue;
      if (typeof brute === "boolean") return refus(`${nom()} doit être un texte`);
      const t = String(brute);
      if (t.length > LONGUEUR_MAX_IDENTIFIANT)
        return refus(`${nom()} dépasse ${LONGUEUR_MAX_IDENTIFIANT} caractères`);
      fiche[cle] = cle === "id" && typeof brute === "number" ? brute : t;
      continue;
    }
    if (cle === "version_enregistrement") {
      const n =
        typeof brute === "number" ? brute : typeof brute === "string" ? nombreDepuisTexte(brute) : undefined;
      if (brute === null || brute === "") continue;
      if (n === undefined) return refus("la version de la fiche n'est pas un nombre");
      fiche[cle] = n;
      continue;
    }
    if ((CHAMPS_DATES as readonly string[]).includes(cle)) {
      if (brute === null) continue;
      if (typeof brute !== "string" || brute.length > 64) return refus(`${nom()} n'est pas une date lisible`);
      fiche[cle] = brute;
      continue;
    }
    if ((CHAMPS_BOOLEENS as readonly string[]).includes(cle)) {
      fiche[cle] = brute === true || brute === "true";
      continue;
    }
    if (++supplementaires > MAX_CHAMPS_SUPPLEMENTAIRES)
      return refus("la fiche porte trop de champs inconnus");
    fiche[cle] = brute;
  }
  if (options.exigerId && fiche.id === undefined) return refus("l'identifiant de la fiche manque");
  return { ok: true, fiche };
}

/** Validates every record of a list; the first refusal wins (the caller refuses the whole file). */
export function validerFiches(
  table: string,
  liste: readonly unknown[],
  options: OptionsValidation = {},
): { ok: true; fiches: ValeursFiche[] } | { ok: false; erreur: string } {
  const fiches: ValeursFiche[] = [];
  for (const f of liste) {
    const r = validerFiche(table, f, options);
    if (!r.ok) return r;
    fiches.push(r.fiche);
  }
  return { ok: true, fiches };
}

/**
 * A stored record as the screens may read it: a value that is not text, a number, yes/no or empty
 * (written before the doors were checked) becomes its text. The same object comes back when all is well.
 */
export function ficheLisible<T>(fiche: T): T {
  if (!estObjetSimple(fiche)) return fiche;
  let copie: Record<string, unknown> | undefined;
  for (const cle of Object.keys(fiche)) {
    const v = fiche[cle];
    if (v === undefined || estValeurSimple(v)) continue;
    copie ??= { ...fiche };
    copie[cle] = texteSur(v);
  }
  return (copie ?? fiche) as T;
}

/** `ficheLisible` over a list, keeping only records. */
export function fichesLisibles<T>(liste: readonly T[]): T[] {
  return liste.filter(estObjetSimple).map((f) => ficheLisible(f));
}

/**
 * Tombstones received from another device, each reduced to its four texts. A tombstone whose members
 * are not texts refuses the whole list: it would travel on to every snapshot and package.
 */
export function validerTombstones(
  liste: readonly unknown[],
): { ok: true; tombstones: Tombstone[] } | { ok: false; erreur: string } {
  const tombstones: Tombstone[] = [];
  for (const t of liste) {
    if (!estObjetSimple(t))
      return { ok: false, erreur: "Suppression refusée : ce n'est pas une suppression." };
    const membres = ["table", "id", "deleted_at", "deleted_by"] as const;
    const lus: Record<string, string> = {};
    for (const m of membres) {
      const v = t[m];
      if (
        v !== undefined &&
        v !== null &&
        !(typeof v === "string" || (typeof v === "number" && Number.isFinite(v)))
      )
        return { ok: false, erreur: `Suppression refusée : « ${m} » n'est pas un texte.` };
      const texte = v === undefined || v === null ? "" : String(v);
      if (texte.length > LONGUEUR_MAX_IDENTIFIANT)
        return {
          ok: false,
          erreur: `Suppression refusée : « ${m} » dépasse ${LONGUEUR_MAX_IDENTIFIANT} caractères.`,
        };
      lus[m] = texte;
    }
    tombstones.push(lus as unknown as Tombstone);
  }
  return { ok: true, tombstones };
}

/** Depth of nesting of a value (a text or number is 0), counted up to `limite` + 1 at most. */
export function profondeur(v: unknown, limite: number): number {
  if (v === null || typeof v !== "object") return 0;
  if (limite < 0) return 1;
  let max = 0;
  for (const x of Object.values(v as object)) {
    max = Math.max(max, profondeur(x, limite - 1));
    if (max > limite) break;
  }
  return max + 1;
}

/**
 * Rows of a store other than the modules' (accounts, journal entries) coming back from a backup: each
 * an object keyed by `cle`, its values all simple. Returns the refusal in French, or null.
 */
export function refusLignesPlates(liste: readonly unknown[], cle: string, nom: string): string | null {
  for (const ligne of liste) {
    if (!estObjetSimple(ligne)) return `${nom} : une ligne n'est pas un objet.`;
    const id = ligne[cle];
    if (typeof id !== "string" || id === "" || id.length > LONGUEUR_MAX_IDENTIFIANT)
      return `${nom} : une ligne n'a pas d'identifiant lisible.`;
    for (const [k, v] of Object.entries(ligne)) {
      if (CLES_INTERDITES.has(k)) return `${nom} : nom de champ refusé « ${k} ».`;
      if (v !== undefined && !estValeurSimple(v))
        return `${nom} : le champ « ${k} » contient une valeur composée.`;
      if (typeof v === "string" && v.length > TAILLE_MAX_FICHE)
        return `${nom} : le champ « ${k} » est trop long.`;
    }
  }
  return null;
}
