// A month's receipts from the leases: one receipt per lease running in the month, never two for one lease and
// month, with the lease's due day, lot and usual mode, its balance carried ("Solde antérieur") and the credit
// of earlier advances settling it.
import {
  bailCourtLe,
  cleMois,
  echeanceDansMois,
  joursDansMois,
  libelleMois,
  moisDeQuittance,
  valeurNumerique,
  type Mois,
  type ValeursFiche,
} from "../core";
import { cleDate, compteDuBail, indexerComptes, texte } from "./compte";
import { mensualiteAuJour } from "./revision";

export const STATUT_A_ENCAISSER = "À encaisser";

const jourCle = (m: Mois, jour: number) =>
  `${String(m.annee).padStart(4, "0")}-${String(m.mois).padStart(2, "0")}-${String(jour).padStart(2, "0")}`;

/**
 * Whether a lease runs in a month: not "Terminé", started on or before the month's last day, and not ended
 * before its first day (an empty end is open-ended; "Préavis" still runs).
 */
export function bailCourtDansMois(bail: ValeursFiche, m: Mois): boolean {
  const premier = jourCle(m, 1);
  const dernier = jourCle(m, joursDansMois(m));
  // Running on the last day, or ended within the month: either way it ran in the month.
  if (!bailCourtLe({ ...bail, date_fin: "" }, dernier)) return false;
  return bailCourtLe({ ...bail, date_debut: "01/01/0001" }, premier);
}

/**
 * The lease's due date in that month: its "Jour d'échéance" (1 to 31), the month's last day when shorter. In
 * the month it starts, never before its start: a lease signed on the 20th with rent due on the 5th is first
 * due on the 20th, so its tenant is not late before he moves in.
 */
export function echeanceDuBail(bail: ValeursFiche, m: Mois): string {
  const jour = Math.trunc(valeurNumerique(bail.jour_echeance)) || 1;
  const echeance = echeanceDansMois(Math.min(31, Math.max(1, jour)), m);
  const debut = cleDate(bail.date_debut);
  const cle = cleDate(echeance);
  return debut > cle && debut.slice(0, 7) === cle.slice(0, 7) ? texte(bail.date_debut) : echeance;
}

/** Id of a lease's receipt for a month: the same on every device, so one lease and month is one receipt. */
export function idQuittanceDuMois(bail: ValeursFiche, m: Mois): string {
  return `quittance-${texte(bail.id)}-${cleMois(m)}`;
}

/**
 * `n` receipt numbers "LOC-{year}-{4 digits}" not already taken, the year being the billed month's own:
 * December's receipts made in January still say December's year.
 */
export function numerosQuittance(
  n: number,
  annee: number,
  pris: ReadonlySet<string>,
  maintenant: Date = new Date(),
): string[] {
  const depart = maintenant.getTime() % 10000;
  const numeros: string[] = [];
  for (let i = 0; numeros.length < n; i++) {
    // Past 10 000 numbers in one year, a fifth digit keeps them apart.
    const suffixe = i < 10000 ? String((depart + i) % 10000).padStart(4, "0") : String(i);
    const numero = `LOC-${annee}-${suffixe}`;
    if (!pris.has(numero)) numeros.push(numero);
  }
  return numeros;
}

export interface Reglement {
  numeroBail: string;
  reference: string;
  montant: number;
}

export interface PreparationBaux {
  mois: Mois;
  libelle: string;
  /** Values of the receipts to create, ids included, ready for the save path. */
  aCreer: ValeursFiche[];
  /** Running leases that already have their receipt for the month. */
  dejaQuittances: ValeursFiche[];
  /** Receipts that earlier advances settle, wholly or partly (each is journaled). */
  reglements: Reglement[];
  /** Leases in the store, running or not: an empty month says why. */
  nombreBaux: number;
}

export function preparerMoisBaux(
  baux: readonly ValeursFiche[],
  quittances: readonly ValeursFiche[],
  mouvements: readonly ValeursFiche[],
  mois: Mois,
  maintenant: Date = new Date(),
): PreparationBaux {
  const cible = cleMois(mois);
  const faits = new Set<string>();
  const ids = new Set<string>();
  for (const q of quittances) {
    ids.add(texte(q.id));
    const m = moisDeQuittance(q);
    const bail = texte(q.numero_bail);
    if (bail && m && cleMois(m) === cible) faits.add(bail);
  }
  const enCours = baux.filter((b) => texte(b.numero_bail) && bailCourtDansMois(b, mois));
  const aFaire = enCours.filter(
    (b) => !faits.has(texte(b.numero_bail)) && !ids.has(idQuittanceDuMois(b, mois)),
  );
  const numeros = numerosQuittance(
    aFaire.length,
    mois.annee,
    new Set(quittances.map((q) => texte(q.reference_loyer))),
    maintenant,
  );
  const libelle = libelleMois(mois);
  const index = indexerComptes(quittances, mouvements);
  // Balances as they stand before this month; "today" is past every receipt so that all of them count.
  const reglements: Reglement[] = [];
  const aCreer = aFaire.map((b, i) => {
    const numeroBail = texte(b.numero_bail);
    const solde = compteDuBail(numeroBail, index, "9999-12-31").solde;
    // A revision applied ahead of its date leaves the months before it at the old rent.
    const total = mensualiteAuJour(b, echeanceDuBail(b, mois));
    const avance = Math.min(total, Math.max(0, -solde));
    if (avance > 0) reglements.push({ numeroBail, reference: numeros[i], montant: avance });
    const id = idQuittanceDuMois(b, mois);
    return {
      id,
      op_uuid: `op-${id}`,
      reference_loyer: numeros[i],
      date_echeance: echeanceDuBail(b, mois),
      code_bien: texte(b.code_bien),
      numero_bail: numeroBail,
      lot: texte(b.lot),
      locataire_nom: texte(b.locataire_nom),
      telephone: texte(b.telephone),
      periode_loyer: libelle,
      quantite: 1,
      prix_unitaire: total,
      montant_verse: 0,
      solde_anterieur: solde,
      avance_imputee: avance,
      mode_habituel: texte(b.mode_paiement),
      statut: avance >= total && total > 0 ? "Payé" : avance > 0 ? "Partiel" : STATUT_A_ENCAISSER,
      observations: "",
      est_exemple: false,
    } satisfies ValeursFiche;
  });
  return {
    mois,
    libelle,
    aCreer,
    dejaQuittances: enCours.filter((b) => !aFaire.includes(b)),
    reglements,
    nombreBaux: baux.length,
  };
}

/** Why a month has nothing to prepare, in one sentence; "" when it has something. */
export function raisonMoisVide(p: PreparationBaux): string {
  if (p.aCreer.length) return "";
  if (!p.nombreBaux)
    return "Aucun bail n'est enregistré : les quittances se préparent à partir des baux. Créez les baux depuis les quittances existantes, ou saisissez-les dans « Locataires et baux ».";
  if (p.dejaQuittances.length) return `Chaque bail en cours a déjà sa quittance pour ${p.libelle}.`;
  return `Aucun bail ne court en ${p.libelle} (début après le mois, fin avant le mois ou bail « Terminé »).`;
}
