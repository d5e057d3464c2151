// Label builder: everything a form shows around an input is derived from the field definition.
import { estMontantPourLibelle, libelleAvecDevise, type DefinitionChamp } from "../core";

export interface PresentationChamp {
  /** Short label shown above the input, with its currency suffix. */
  libelle: string;
  /** The field's own label (`libelle`, else its key). */
  libelleComplet: string;
  /** Short label followed by " *" when required. */
  libelleAffiche: string;
  placeholder: string;
  aide: string;
  infobulle: string;
  largeurEstimee: number;
  demiLargeurCompatible: boolean;
}

const CODES_DEVISE = /\s*\(\s*(?:FCFA|XAF|XOF|CDF|USD|EUR|F\s*CFA)\s*\)/gi;
const MOTS_FINAUX = new Set([
  "de",
  "du",
  "des",
  "la",
  "le",
  "les",
  "d'",
  "l'",
  "et",
  "ou",
  "en",
  "à",
  "pour",
]);
const LONGUEUR_MAX = 22;

/** Example number of telephone placeholders, in the default country's international notation. */
export const EXEMPLE_TELEPHONE = "+242 06 123 45 67";

export function estCleTelephone(cle: string): boolean {
  const c = cle.toLowerCase();
  return c.includes("telephone") || c.includes("tel") || c.includes("whatsapp");
}

/** Labels cut at a word boundary so they stay on one line above narrow inputs. */
export function couperLibelle(libelle: string): string {
  if (libelle.length <= LONGUEUR_MAX) return libelle;
  let garde = "";
  for (const mot of libelle.split(/\s+/).filter(Boolean)) {
    const suivant = garde ? `${garde} ${mot}` : mot;
    if (suivant.length > LONGUEUR_MAX && garde.length >= 6) break;
    garde = suivant;
  }
  if (garde.length < 5) return libelle;
  const mots = garde.split(" ");
  if (mots.length > 1 && MOTS_FINAUX.has(mots[mots.length - 1].toLowerCase())) mots.pop();
  return mots.join(" ");
}

const LARGEURS: [RegExp, number][] = [
  [/[MW@#%]/, 0.92],
  [/[A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ]/, 0.68],
  [/[mw]/, 0.78],
  [/[il1!.,;:'’|()[\] ]/, 0.32],
  [/[frtj\-/]/, 0.42],
];

export function estimerLargeur(texte: string): number {
  let total = 0;
  for (const car of texte) total += LARGEURS.find(([motif]) => motif.test(car))?.[1] ?? 0.56;
  return Math.round(total * 100) / 100;
}

function placeholderDe(champ: DefinitionChamp, court: string): string {
  if (champ.type === "montant") return "Ex. 25 000";
  if (champ.type === "entier") return "Ex. 1";
  if (champ.type === "decimal") return "Ex. 10,5";
  if (estCleTelephone(champ.cle)) return `Ex. ${EXEMPLE_TELEPHONE}`;
  if (champ.type === "textarea") return "Précisions ou notes (facultatif)";
  return `Saisir ${court.toLowerCase()}`;
}

function aideDe(champ: DefinitionChamp, court: string): string {
  switch (champ.type) {
    case "montant":
      return "Chiffres uniquement (espaces auto)";
    case "calcule":
      return "Calcul automatique en temps réel";
    case "select":
    case "statut":
      return "Choisir une option";
    case "textarea":
      return "Notes facultatives";
    default:
      return `Renseigner : ${court.toLowerCase()}`;
  }
}

function typeDemiLargeur(champ: DefinitionChamp): boolean {
  switch (champ.type) {
    case "date":
    case "montant":
    case "entier":
    case "decimal":
    case "calcule":
    case "statut":
      return true;
    case "select":
      return (champ.options ?? []).every((o) => o.length <= 20);
    case "texte":
      return Boolean(champ.court) && !champ.reference;
    default:
      return false;
  }
}

export function presenterChamp(champ: DefinitionChamp, devise = "FCFA"): PresentationChamp {
  const libelleComplet = (champ.libelle ?? "").trim() || champ.cle;
  const base = libelleComplet.replace(CODES_DEVISE, "").trim();
  const court = couperLibelle(base.charAt(0).toUpperCase() + base.slice(1));
  const libelle = libelleAvecDevise(
    court,
    estMontantPourLibelle(champ.cle, champ.type, champ.libelle ?? ""),
    devise,
  );
  const libelleAffiche = champ.obligatoire ? `${libelle} *` : libelle;
  const aide = aideDe(champ, court);
  const largeurEstimee = estimerLargeur(libelleAffiche);
  return {
    libelle,
    libelleComplet,
    libelleAffiche,
    placeholder: placeholderDe(champ, court),
    aide,
    infobulle: `${libelleComplet} — ${aide}`,
    largeurEstimee,
    demiLargeurCompatible:
      typeDemiLargeur(champ) && !champ.reference && champ.type !== "textarea" && largeurEstimee <= 8.6,
  };
}
