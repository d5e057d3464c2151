// The property a receipt names, read from the properties module by its code.
import { TABLE_BIENS, texte, type Fiche, type ValeursFiche } from "../core";

export { TABLE_BIENS };

export function bienDuCode(
  code: unknown,
  biens: readonly ValeursFiche[] | undefined,
): ValeursFiche | undefined {
  const c = texte(code);
  return c ? biens?.find((b) => texte(b.code_bien) === c) : undefined;
}

/** "{code} — {Nom du bien}", or the code alone when the property has no name. */
export function libelleBien(b: ValeursFiche): string {
  const nom = texte(b.designation_bien);
  return nom ? `${texte(b.code_bien)} — ${nom}` : texte(b.code_bien);
}

/** "Nom du bien (CODE)" for a sentence; the code alone when the property is unknown. */
export function designationBien(code: unknown, bien: ValeursFiche | undefined): string {
  const nom = texte(bien?.designation_bien);
  return nom ? `${nom} (${texte(code)})` : texte(code);
}

/** Digits grouped by three with plain spaces, as people type them: 250000 → "250 000". */
export function groupeParTrois(n: number): string {
  return String(Math.trunc(n)).replace(/\B(?=(\d{3})+(?!\d))/g, " ");
}

/** What a rental adds to its searchable text: its property's name and address, its amounts grouped. */
export function texteRechercheLoyer(f: Fiche, references: Readonly<Record<string, Fiche[]>>): string {
  const bien = bienDuCode(f.code_bien, references[TABLE_BIENS]);
  const montants = Object.values(f)
    .filter((v): v is number => typeof v === "number" && Math.abs(v) >= 1000)
    .map(groupeParTrois);
  return [texte(bien?.designation_bien), texte(bien?.adresse_quartier), ...montants].join(" ");
}
