// Preparing a month's receipts: one new receipt per tenancy, a tenancy being the latest receipt of each
// property code and tenant name that is not "Caution réglée".
import type { ContexteModule } from "../modules";
import {
  cleTriDate,
  valeurNumerique,
  type DemandeJournal,
  type ValeursFiche,
  texte,
  cleMois,
  echeanceDansMois,
  libelleMois,
  lireDate,
  moisDeDate,
  moisDeQuittance,
  moisSuivant,
  type Mois,
} from "../core";

export const STATUT_A_ENCAISSER = "À encaisser";
export const STATUT_CAUTION = "Caution réglée";

/** Property code and tenant name, trimmed and case-insensitive. */
export function cleLocation(f: ValeursFiche): string {
  return `${texte(f.code_bien).toLowerCase()}\u0000${texte(f.locataire_nom).toLowerCase()}`;
}

/** Orders receipts by billed month, then due date, then last change. */
function ordre(f: ValeursFiche): string {
  const m = moisDeQuittance(f);
  return `${m ? cleMois(m) : ""}|${cleTriDate(texte(f.date_echeance))}|${texte(f.modifie_le)}`;
}

/** The latest receipt of each tenancy still running (its latest receipt is not "Caution réglée"). */
export function locationsEnCours(fiches: readonly ValeursFiche[]): ValeursFiche[] {
  const dernieres = new Map<string, { fiche: ValeursFiche; ordre: string }>();
  for (const f of fiches) {
    if (!texte(f.code_bien) || !texte(f.locataire_nom)) continue;
    const cle = cleLocation(f);
    const o = ordre(f);
    const d = dernieres.get(cle);
    if (!d || o > d.ordre) dernieres.set(cle, { fiche: f, ordre: o });
  }
  return [...dernieres.values()].map((d) => d.fiche).filter((f) => texte(f.statut) !== STATUT_CAUTION);
}

/** The month after the latest month that has receipts; the current month when there are none. */
export function moisParDefaut(fiches: readonly ValeursFiche[], maintenant: Date = new Date()): Mois {
  let dernier: Mois | null = null;
  for (const f of fiches) {
    const m = moisDeQuittance(f);
    if (m && (!dernier || cleMois(m) > cleMois(dernier))) dernier = m;
  }
  return dernier ? moisSuivant(dernier) : moisDeDate(maintenant);
}

/**
 * `count` new receipt numbers in the catalogue's form "LOC-{year}-{4 digits}", none of them already taken:
 * the form's own code repeats every 10 seconds, which a month of receipts made at once cannot afford.
 */
export function nouveauxNumeros(
  count: number,
  pris: ReadonlySet<string>,
  maintenant: Date = new Date(),
): string[] {
  const annee = maintenant.getFullYear();
  const depart = maintenant.getTime() % 10000;
  const numeros: string[] = [];
  for (let i = 0; numeros.length < count; i++) {
    // Past 10 000 numbers in one year, a fifth digit keeps them apart.
    const suffixe = i < 10000 ? String((depart + i) % 10000).padStart(4, "0") : String(i);
    const numero = `LOC-${annee}-${suffixe}`;
    if (!pris.has(numero)) numeros.push(numero);
  }
  return numeros;
}

export interface PreparationMois {
  mois: Mois;
  libelle: string;
  /** Values of the receipts to create, ready for the save path. */
  aCreer: ValeursFiche[];
  /** Tenancies that already have a receipt for that month. */
  dejaQuittancees: ValeursFiche[];
}

export function preparerMois(
  fiches: readonly ValeursFiche[],
  mois: Mois,
  maintenant: Date = new Date(),
): PreparationMois {
  const cible = cleMois(mois);
  const dejaFaites = new Set<string>();
  for (const f of fiches) {
    const m = moisDeQuittance(f);
    if (m && cleMois(m) === cible) dejaFaites.add(cleLocation(f));
  }
  const locations = locationsEnCours(fiches);
  const aFaire = locations.filter((f) => !dejaFaites.has(cleLocation(f)));
  const numeros = nouveauxNumeros(
    aFaire.length,
    new Set(fiches.map((f) => texte(f.reference_loyer))),
    maintenant,
  );
  const libelle = libelleMois(mois);
  return {
    mois,
    libelle,
    aCreer: aFaire.map((f, i) => ({
      reference_loyer: numeros[i],
      date_echeance: echeanceDansMois(lireDate(f.date_echeance)?.jour ?? 1, mois),
      code_bien: texte(f.code_bien),
      locataire_nom: texte(f.locataire_nom),
      telephone: texte(f.telephone),
      periode_loyer: libelle,
      quantite: 1,
      prix_unitaire: valeurNumerique(f.prix_unitaire),
      montant_verse: 0,
      statut: STATUT_A_ENCAISSER,
      observations: "",
      est_exemple: false,
    })),
    dejaQuittancees: locations.filter((f) => dejaFaites.has(cleLocation(f))),
  };
}

/** "{n} quittances seront créées pour {Mois AAAA}." */
export function texteConfirmationPreparation(p: PreparationMois): string {
  return `${p.aCreer.length} quittances seront créées pour ${p.libelle}.`;
}

/**
 * Creates the receipts through the save path. Where the screen offers batches, the whole month is one
 * batch: on this device one transaction (all the receipts with their journal entries, or none), to the main
 * device one change after the other. Otherwise a few are sent at once to spare the idle time between them;
 * a collaborator's changes go one by one, and the first refusal stops what follows.
 */
export async function creerQuittances(
  ctx: ContexteModule,
  aCreer: readonly ValeursFiche[],
  journal?: readonly DemandeJournal[],
): Promise<{ creees: number; erreur: string | undefined }> {
  if (ctx.enregistrerLot) {
    const r = await ctx.enregistrerLot(ctx.config.table, aCreer, journal);
    return r.ok
      ? { creees: r.fiches.length, erreur: undefined }
      : { creees: r.enregistrees, erreur: r.message };
  }
  const parLot = ctx.collaborateur ? 1 : 25;
  let creees = 0;
  for (let i = 0; i < aCreer.length; i += parLot) {
    const lot = aCreer.slice(i, i + parLot).map((v) => ctx.enregistrer(ctx.config.table, v));
    const resultats = await Promise.all(lot);
    creees += resultats.filter((r) => r.ok).length;
    const refus = resultats.find((r) => !r.ok);
    if (refus) return { creees, erreur: refus.message || "Enregistrement non appliqué." };
  }
  return { creees, erreur: undefined };
}
