// How a record and its values read outside their module screen (conflict dialog, journal): the same
// display key, labels and amounts as the lists and sheets, so a record is recognised wherever it shows.
import { estChampMontant, estMontantPourLibelle, formaterMontant, libelleAvecDevise } from "./formats";
import type { DefinitionChamp, DefinitionModule, ValeursFiche } from "./types";

function estVide(v: unknown): boolean {
  return v === undefined || v === null || String(v).trim() === "";
}

/** Short text naming a record: designation, else its first code/reference/number, else its id. */
export function cleAffichage(enr: ValeursFiche): string {
  if (!estVide(enr.designation)) return String(enr.designation).trim();
  for (const [cle, v] of Object.entries(enr)) {
    if (/^(?:numero|reference|code)/.test(cle) && !estVide(v)) return String(v).trim();
  }
  return String(enr.id ?? "").trim();
}

/** A field's label with the currency suffix of an amount; the key itself when the field is unknown. */
export function libelleChampAffiche(
  cle: string,
  champ: DefinitionChamp | undefined,
  devise?: string,
): string {
  if (!champ) return cle;
  const libelle = (champ.libelle ?? "").trim() || cle;
  return libelleAvecDevise(libelle, estMontantPourLibelle(champ.cle, champ.type, libelle), devise);
}

/** A stored value as text: amounts grouped with the currency, yes/no for booleans, "—" when empty. */
export function texteValeurChamp(
  champ: DefinitionChamp | undefined,
  valeur: unknown,
  devise?: string,
): string {
  if (estVide(valeur)) return "—";
  if (champ && estChampMontant(champ.cle, champ.type)) {
    const n = typeof valeur === "number" ? valeur : Number(String(valeur).replace(/[\s\u00a0\u202f]/g, ""));
    return Number.isFinite(n) ? formaterMontant(n, devise) : String(valeur);
  }
  if (typeof valeur === "boolean") return valeur ? "Oui" : "Non";
  if (typeof valeur === "object") return JSON.stringify(valeur);
  return String(valeur);
}

/**
 * One line telling what a record is about, its values formatted as on the module screen: the module's
 * summary fields, else its list columns without the display key and the dates. Empty values are left out.
 */
export function resumeFiche(module: DefinitionModule, fiche: ValeursFiche, devise?: string): string {
  const champs = new Map(module.champs.map((c) => [c.cle, c]));
  const cles =
    module.resumeJournal ??
    module.colonnes.filter((c, i) => i > 0 && champs.get(c)?.type !== "date").slice(0, 3);
  return cles
    .filter((cle) => !estVide(fiche[cle]))
    .map((cle) => {
      const valeur = texteValeurChamp(champs.get(cle), fiche[cle], devise);
      const prefixe = module.prefixesResume?.[cle];
      return prefixe ? `${prefixe} ${valeur}` : valeur;
    })
    .join(" · ");
}
