// Record form logic: defaults, drafts, computed values, values copied from a reference, validation, display key.
import { peutVoirRentabilite } from "../comptes/roles";
import {
  champsSansMontants,
  cleAffichage,
  dateDuJour,
  validerDate,
  type DefinitionChamp,
  type DefinitionModule,
  type Fiche,
} from "../core";
import { ficheStockee } from "./extensions";

export type Valeurs = Record<string, unknown>;
export type Erreurs = Record<string, string>;

export function estVide(v: unknown): boolean {
  return v === undefined || v === null || String(v).trim() === "";
}

export function valeursInitiales(config: DefinitionModule): Valeurs {
  const valeurs: Valeurs = {};
  for (const c of config.champs) {
    if (c.auto) valeurs[c.cle] = c.auto();
    // An optional date (a lease's end) starts empty: empty means open-ended.
    else if (c.type === "date" && c.obligatoire) valeurs[c.cle] = dateDuJour();
    else if ((c.type === "statut" || c.type === "select") && c.options?.length) valeurs[c.cle] = c.options[0];
    else if (c.type === "booleen") valeurs[c.cle] = true;
    else valeurs[c.cle] = "";
  }
  return valeurs;
}

export function cleBrouillon(moduleId: string, modeFormation: boolean): string {
  return `vantro-draft-${moduleId}-${modeFormation ? "form" : "op"}`;
}

export function lireBrouillon(moduleId: string, modeFormation: boolean): Valeurs {
  try {
    const brut = localStorage.getItem(cleBrouillon(moduleId, modeFormation));
    const lu: unknown = brut ? JSON.parse(brut) : null;
    return lu && typeof lu === "object" && !Array.isArray(lu) ? (lu as Valeurs) : {};
  } catch {
    return {};
  }
}

// A draft is a convenience: a full or blocked storage must never stop the user from typing.
export function ecrireBrouillon(moduleId: string, modeFormation: boolean, valeurs: Valeurs): void {
  try {
    localStorage.setItem(cleBrouillon(moduleId, modeFormation), JSON.stringify(valeurs));
  } catch {
    /* ignored */
  }
}

export function supprimerBrouillon(moduleId: string, modeFormation: boolean): void {
  try {
    localStorage.removeItem(cleBrouillon(moduleId, modeFormation));
  } catch {
    /* ignored */
  }
}

/** Values of a new record: the draft where it holds something, the defaults elsewhere. */
export function valeursNouvelle(config: DefinitionModule, modeFormation: boolean): Valeurs {
  const brouillon = lireBrouillon(config.id, modeFormation);
  const valeurs = { ...brouillon };
  for (const [cle, v] of Object.entries(valeursInitiales(config)))
    if (estVide(valeurs[cle])) valeurs[cle] = v;
  return valeurs;
}

export function valeursEdition(config: DefinitionModule, affichee: Fiche): Valeurs {
  // What was worked out for display (a receipt's payments) is never written back as typed values.
  const enr = ficheStockee(affichee);
  const valeurs: Valeurs = { id: enr.id };
  for (const c of config.champs) valeurs[c.cle] = enr[c.cle] ?? "";
  return valeurs;
}

/** Fields the account does not receive (`champsSansMontants` for a role without money figures). */
export type ChampsMasques = ReadonlySet<string>;
const AUCUN_MASQUE: ChampsMasques = new Set();

export function champsVisibles(
  config: DefinitionModule,
  valeurs: Valeurs,
  masques: ChampsMasques = AUCUN_MASQUE,
): DefinitionChamp[] {
  return config.champs.filter((c) => !masques.has(c.cle) && (!c.afficheSi || c.afficheSi(valeurs)));
}

/** The fields of a module that this role does not receive: its money figures, unless it sees them. */
export function champsMasquesDuRole(config: DefinitionModule, role: unknown): ChampsMasques {
  return peutVoirRentabilite(role) ? AUCUN_MASQUE : new Set(champsSansMontants(config));
}

/**
 * What a save sends: never the fields the account does not receive. It could not have typed them, and
 * their stored values stay (the save merges over the stored record; the LAN server puts them back).
 */
export function sansChampsMasques(valeurs: Valeurs, masques: ChampsMasques = AUCUN_MASQUE): Valeurs {
  if (masques.size === 0) return valeurs;
  return Object.fromEntries(Object.entries(valeurs).filter(([cle]) => !masques.has(cle)));
}

// The display key is the core's: the conflict dialog and the journal name records the same way.
export { cleAffichage };

export const messageObligatoire = (libelle: string) => `Le champ « ${libelle} » est obligatoire.`;
const messageNegatif = (libelle: string) => `Le champ « ${libelle} » ne peut pas être négatif.`;
const messageBornes = (libelle: string, [min, max]: readonly [number, number]) =>
  `Le champ « ${libelle} » doit être compris entre ${min} et ${max}.`;

const libelleComplet = (c: DefinitionChamp) => (c.libelle ?? "").trim() || c.cle;

/** A number typed in a field that bounds its values, outside them. */
function horsBornes(c: DefinitionChamp, v: unknown): boolean {
  if (!c.bornes || estVide(v)) return false;
  const n = Number(v);
  return !(n >= c.bornes[0] && n <= c.bornes[1]);
}

/**
 * One message per faulty field, the first rule that applies (required, date, bounds, negative number where
 * the field is no balance),
 * then the module's checks across fields on the fields still without one.
 */
export function validerValeurs(
  config: DefinitionModule,
  calculees: Valeurs,
  masques: ChampsMasques = AUCUN_MASQUE,
): Erreurs {
  const erreurs: Erreurs = {};
  const visibles = champsVisibles(config, calculees, masques);
  for (const c of visibles) {
    const v = calculees[c.cle];
    if (c.obligatoire && estVide(v)) {
      erreurs[c.cle] = messageObligatoire(libelleComplet(c));
    } else if (c.type === "date" && !estVide(v)) {
      const r = validerDate(String(v));
      if (!r.valide) erreurs[c.cle] = r.erreur ?? "";
    } else if (horsBornes(c, v)) {
      erreurs[c.cle] = messageBornes(libelleComplet(c), c.bornes!);
    } else if (
      (c.type === "entier" || c.type === "montant") &&
      !c.negatifAdmis &&
      v !== "" &&
      v !== undefined &&
      v !== null &&
      Number(v) < 0
    ) {
      erreurs[c.cle] = messageNegatif(libelleComplet(c));
    }
  }
  if (config.controles) {
    const croisees = config.controles(calculees);
    for (const c of visibles) if (croisees[c.cle] && !erreurs[c.cle]) erreurs[c.cle] = croisees[c.cle];
  }
  return erreurs;
}

/** The field that names a record in its module: its first number, reference or code. */
export function champCle(config: DefinitionModule): DefinitionChamp | undefined {
  return config.champs.find((c) => /^(?:numero|reference|code)/.test(c.cle));
}

/** A saved record's key must not name another record of the module (CSV import is not checked). */
export function validerCleUnique(
  config: DefinitionModule,
  valeurs: Valeurs,
  existantes: readonly Fiche[],
  idEdition: string | null,
): Erreurs {
  const champ = champCle(config);
  const cle = champ ? String(valeurs[champ.cle] ?? "").trim() : "";
  if (!champ || !cle) return {};
  const prise = existantes.some((f) => f.id !== idEdition && String(f[champ.cle] ?? "").trim() === cle);
  return prise ? { [champ.cle]: `Le code ${cle} existe déjà dans ce module.` } : {};
}

/** Quick creation checks every field of the target module and stops at the first fault. */
export function validerCreationRapide(
  config: DefinitionModule,
  valeurs: Valeurs,
  masques: ChampsMasques = AUCUN_MASQUE,
): { valeurs: Valeurs; erreur: string | null } {
  const copie = { ...valeurs };
  for (const c of config.champs) {
    if (masques.has(c.cle)) continue;
    if (c.type === "calcule" && c.calcule) copie[c.cle] = c.calcule(copie);
    if (c.obligatoire && estVide(copie[c.cle]))
      return { valeurs: copie, erreur: messageObligatoire(libelleComplet(c)) };
    if (c.type === "date" && !estVide(copie[c.cle])) {
      const r = validerDate(String(copie[c.cle]));
      if (!r.valide) return { valeurs: copie, erreur: `${c.libelle} : ${r.erreur}` };
    }
    if (horsBornes(c, copie[c.cle]))
      return { valeurs: copie, erreur: messageBornes(libelleComplet(c), c.bornes!) };
  }
  // A field this account does not receive is one it could not mend.
  const croisee = Object.entries(config.controles?.(copie) ?? {}).find(([cle]) => !masques.has(cle));
  if (croisee) return { valeurs: copie, erreur: croisee[1] };
  return { valeurs: sansChampsMasques(copie, masques), erreur: null };
}

/** Fields the quick-create dialog offers: the first six plain inputs, plus every other required input. */
export function champsCreationRapide(
  config: DefinitionModule,
  masques: ChampsMasques = AUCUN_MASQUE,
): DefinitionChamp[] {
  const saisissables = config.champs.filter(
    (c) => c.type !== "calcule" && c.type !== "textarea" && !masques.has(c.cle),
  );
  const premiers = new Set(saisissables.slice(0, 6));
  return saisissables.filter((c) => premiers.has(c) || c.obligatoire);
}

/**
 * A new value. Choosing a referenced record fills the fields that take one of its values (`repris`):
 * a rental takes the property's target rent. The user may overwrite the copied value afterwards.
 */
export function changerValeur(
  config: DefinitionModule,
  valeurs: Valeurs,
  cle: string,
  valeur: unknown,
  references: Record<string, Fiche[]>,
): Valeurs {
  const copie = { ...valeurs, [cle]: valeur };
  const champ = config.champs.find((c) => c.cle === cle);
  const saisi = String(valeur ?? "").trim();
  const repris = config.champs.filter((c) => c.repris);
  if (!champ?.reference || !saisi || repris.length === 0) return copie;
  const cible = (references[champ.reference] ?? []).find((e) => cleAffichage(e) === saisi);
  if (!cible) return copie;
  for (const c of repris) {
    const source = cible[c.repris as string];
    if (estVide(source)) continue;
    const n = Number(source);
    if (Number.isFinite(n)) copie[c.cle] = n;
  }
  return copie;
}
