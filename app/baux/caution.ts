// The deposit of a lease: received as a treasury movement "Caution reçue" (money owed back, never rent nor
// income), held until the lease ends, then settled once by "Clôturer le bail": the deductions (unpaid rent,
// repairs) are kept, the rest is returned, or what the deposit does not cover is still owed.
//
// The settlement's records take ids made from the lease's id, so a second click, a re-opened dialog or a
// second device writes the same records again instead of new ones.
import { CATEGORIE_LOYER, formaterMontant, validerDate, valeurNumerique, type ValeursFiche } from "../core";
import {
  cleDate,
  compteDuBail,
  erreurDateRecue,
  estCaution,
  indexerComptes,
  mouvementCaisse,
  quittanceComptee,
  texte,
} from "./compte";

export const CATEGORIE_CAUTION = "Caution reçue";
export const STATUT_TERMINE = "Terminé";
/** The mode of the rent kept from the deposit: no money changes hands that day. */
export const MODE_RETENUE_DEPOT = "Retenue sur dépôt de garantie";
export const LIBELLE_LOYERS_IMPAYES = "Loyers impayés";
/** The treasury category the repairs kept from a deposit are booked in, as money in. */
export const CATEGORIE_REPARATIONS = "Travaux & Réparations";

const ANNULEE = "Annulée";
const PREVU = "Prévu";

/** A deposit movement that counts: "Caution reçue", neither cancelled nor only planned. */
export function estMouvementCaution(m: ValeursFiche): boolean {
  return texte(m.categorie_flux) === CATEGORIE_CAUTION && m.statut !== ANNULEE && m.statut !== PREVU;
}

const estEntree = (m: ValeursFiche) => texte(m.type_mouvement).toLowerCase().includes("entr");
const compte = (m: ValeursFiche) => m.statut !== ANNULEE && m.statut !== PREVU;

/**
 * Repairs kept from a deposit at closing: money in for the works, which the works module does not hold
 * (it holds what the craftsman was paid), so the figures count it apart.
 */
export function estReparationsRetenues(m: ValeursFiche): boolean {
  return (
    texte(m.categorie_flux) === CATEGORIE_REPARATIONS &&
    texte(m.mode_paiement) === MODE_RETENUE_DEPOT &&
    estEntree(m) &&
    compte(m)
  );
}

/**
 * What a lease's deposit holds today: "Caution reçue" received less given back, plus the receipts of the
 * lease marked "Caution réglée" (deposits recorded before the treasury held them).
 */
export function depotDetenu(
  numeroBail: string,
  quittances: readonly ValeursFiche[],
  mouvements: readonly ValeursFiche[],
): number {
  if (!numeroBail) return 0;
  let total = 0;
  for (const q of quittances)
    if (texte(q.numero_bail) === numeroBail && estCaution(q) && q.statut !== ANNULEE)
      total += valeurNumerique(q.montant_verse);
  for (const m of mouvements) {
    if (texte(m.numero_bail) !== numeroBail || !estMouvementCaution(m)) continue;
    total += (estEntree(m) ? 1 : -1) * valeurNumerique(m.montant_mvt);
  }
  return total;
}

export interface SaisieDepot {
  montant: number | "";
  /** "JJ/MM/AAAA". */
  date: string;
  mode: string;
}

/** "Encaisser le dépôt de garantie": one "Caution reçue" movement in, tied to the lease. */
export function verifierDepot(
  bail: ValeursFiche,
  saisie: SaisieDepot,
  o: { id: string; collecteur: string; maintenant?: Date },
): { ok: false; erreur: string } | { ok: true; mouvement: ValeursFiche } {
  const montant = saisie.montant === "" ? NaN : Number(saisie.montant);
  if (!Number.isFinite(montant) || montant <= 0 || !Number.isInteger(montant))
    return { ok: false, erreur: "Saisissez un montant de dépôt entier supérieur à zéro." };
  const erreurDate = erreurDateRecue(saisie.date.trim(), "La date du dépôt", o.maintenant);
  if (erreurDate) return { ok: false, erreur: erreurDate };
  if (!saisie.mode.trim()) return { ok: false, erreur: "Choisissez le mode de règlement." };
  const numero = texte(bail.numero_bail);
  return {
    ok: true,
    mouvement: mouvementCaisse(o.id, saisie.date.trim(), "Entrée", {
      code_bien: texte(bail.code_bien),
      categorie_flux: CATEGORIE_CAUTION,
      designation: `Dépôt de garantie — ${texte(bail.locataire_nom)} (bail ${numero})`,
      mode_paiement: saisie.mode,
      montant_mvt: montant,
      statut: "Encaissé",
      observations: "Somme due au locataire, restituée à la clôture du bail.",
      numero_bail: numero,
      encaisse_par: o.collecteur,
    }),
  };
}

export type NatureRetenue = "loyers" | "travaux" | "autre";

export interface LigneRetenue {
  libelle: string;
  montant: number | "";
  nature: NatureRetenue;
  /** The works record the repair comes from, when there is one. */
  referenceTravaux?: string;
}

export interface Retenue {
  libelle: string;
  montant: number;
  nature: NatureRetenue;
  referenceTravaux?: string;
}

export interface SoldeCloture {
  /** The deposit held on the day of leaving. */
  depot: number;
  /** Credit of the lease's account (advances paid), owed back with the deposit. */
  avance: number;
  retenues: Retenue[];
  totalRetenues: number;
  /** Above zero, to return to the tenant; below zero, still owed by the tenant. */
  solde: number;
  /** The unpaid rent the deposit covers: it settles the lease's account. */
  loyersRetenus: number;
  /** The repairs the deposit (and the credit) cover after the rent: booked as money in for the works. */
  reparationsRetenues: number;
}

/**
 * Deposit and credit less the deductions. What the tenant is owed back (deposit and credit) covers the
 * unpaid rent first, then the repairs; the rest is returned, or what it does not cover is still owed.
 */
export function calculerSolde(depot: number, avance: number, retenues: readonly Retenue[]): SoldeCloture {
  const somme = (n: NatureRetenue) =>
    retenues.filter((r) => r.nature === n).reduce((t, r) => t + r.montant, 0);
  const totalRetenues = retenues.reduce((t, r) => t + r.montant, 0);
  const disponible = Math.max(0, depot) + Math.max(0, avance);
  const loyersRetenus = Math.min(somme("loyers"), disponible);
  return {
    depot,
    avance,
    retenues: [...retenues],
    totalRetenues,
    solde: depot + avance - totalRetenues,
    loyersRetenus,
    reparationsRetenues: Math.min(somme("travaux"), disponible - loyersRetenus),
  };
}

export interface PropositionCloture {
  depot: number;
  avance: number;
  retenues: LigneRetenue[];
  /** Receipts of the lease due after the leaving date, as "LOC-2027-0001 (Janvier 2027)". */
  apresSortie: string[];
}

/**
 * The lease's receipts due after the leaving date (prepared ahead of a departure). The settlement counts the
 * rent up to that date only: left as they are, they would make the tenant late once the lease is over.
 */
export function quittancesApresSortie(
  bail: ValeursFiche,
  quittances: readonly ValeursFiche[],
  dateSortie: string,
): string[] {
  const numero = texte(bail.numero_bail);
  const jour = cleDate(dateSortie);
  if (!numero || !jour) return [];
  return quittances
    .filter((q) => texte(q.numero_bail) === numero && quittanceComptee(q))
    .filter((q) => cleDate(q.date_echeance) > jour)
    .sort((a, b) => cleDate(a.date_echeance).localeCompare(cleDate(b.date_echeance)))
    .map((q) => {
      const periode = texte(q.periode_loyer);
      const reference = texte(q.reference_loyer) || texte(q.id).slice(0, 8);
      return periode ? `${reference} (${periode})` : reference;
    });
}

/**
 * Why the lease cannot end on that date while receipts fall due after it; "" when none does. The date is
 * the closing dialog's "date de sortie", or the form's "fin du bail".
 */
export function messageApresSortie(
  apresSortie: readonly string[],
  date: "la date de sortie" | "la fin du bail" = "la date de sortie",
): string {
  if (!apresSortie.length) return "";
  const choix = date.replace(/^la /, "une ");
  return apresSortie.length === 1
    ? `La quittance ${apresSortie[0]} est due après ${date} : supprimez-la, ou choisissez ${choix} à partir de son échéance.`
    : `Les quittances ${apresSortie.join(", ")} sont dues après ${date} : supprimez-les, ou choisissez ${choix} à partir de leur échéance.`;
}

/**
 * What the lease form refuses because of the lease's receipts and payments, by field key:
 * - its number changed while receipts or movements name the old one: they would drop out of its account
 *   and its tenant's arrears would show as a tenancy without a lease;
 * - its end moved before a receipt already prepared: once over, the lease would keep that month due.
 * Only what the edit changes is checked, so an older record stays editable for its other fields.
 */
export function controlesBailEnregistre(
  valeurs: ValeursFiche,
  stocke: ValeursFiche | undefined,
  quittances: readonly ValeursFiche[],
  mouvements: readonly ValeursFiche[],
): Record<string, string> {
  const erreurs: Record<string, string> = {};
  const numero = texte(stocke?.numero_bail);
  if (!stocke || !numero) return erreurs;
  if (texte(valeurs.numero_bail) !== numero) {
    const lies = [...quittances, ...mouvements].some((f) => texte(f.numero_bail) === numero);
    if (lies)
      erreurs.numero_bail = `Des quittances ou des paiements portent le n° ${numero} : ce numéro de bail ne peut plus changer.`;
  }
  const fin = texte(valeurs.date_fin);
  if (fin && cleDate(fin) !== cleDate(stocke.date_fin)) {
    const message = messageApresSortie(quittancesApresSortie(stocke, quittances, fin), "la fin du bail");
    if (message) erreurs.date_fin = message;
  }
  return erreurs;
}

/**
 * What the dialog proposes for a leaving date: the deposit held, the account's credit, and the rent still
 * owed on that date as a first deduction.
 */
export function proposerCloture(
  bail: ValeursFiche,
  quittances: readonly ValeursFiche[],
  mouvements: readonly ValeursFiche[],
  dateSortie: string,
): PropositionCloture {
  const numero = texte(bail.numero_bail);
  const jour = cleDate(dateSortie) || "9999-12-31";
  const compte = compteDuBail(numero, indexerComptes(quittances, mouvements), jour);
  const du = compte.duAujourdhui;
  return {
    depot: Math.max(0, depotDetenu(numero, quittances, mouvements)),
    avance: Math.max(0, -du),
    retenues: du > 0 ? [{ libelle: LIBELLE_LOYERS_IMPAYES, montant: du, nature: "loyers" }] : [],
    apresSortie: quittancesApresSortie(bail, quittances, dateSortie),
  };
}

/** The sentence of the result, as the dialog and the letter say it. */
export function phraseResultat(solde: number, devise: string): string {
  if (solde > 0) return `Montant à restituer au locataire : ${formaterMontant(solde, devise)}`;
  if (solde < 0) return `Reste dû par le locataire : ${formaterMontant(-solde, devise)}`;
  return "Solde nul : rien à restituer, rien à réclamer";
}

export const idCloture = (bail: ValeursFiche) => `cloture-${texte(bail.id)}`;
export const idRetenueLoyers = (bail: ValeursFiche) => `cloture-loyers-${texte(bail.id)}`;
export const idAvanceRestituee = (bail: ValeursFiche) => `cloture-avance-${texte(bail.id)}`;
export const idReparationsRetenues = (bail: ValeursFiche) => `cloture-reparations-${texte(bail.id)}`;

export interface Cloture {
  dateSortie: string;
  solde: SoldeCloture;
  /**
   * The deposit's movement out, then when there are some: the rent kept from it, the advance refunded (rent
   * paid ahead, given back: it clears the lease's credit) and the repairs kept.
   */
  mouvements: ValeursFiche[];
  /** What changes on the lease. */
  bail: ValeursFiche;
}

/**
 * Whether "Clôturer le bail" applies: to a lease not yet "Terminé", and to one set "Terminé" by hand in its
 * form while its deposit is still held, which only the settlement gives back.
 */
export function cloturable(bail: ValeursFiche, depotTenu: number): boolean {
  return texte(bail.statut) !== STATUT_TERMINE || depotTenu > 0;
}

/** Checks the leaving date and the deductions, and builds the settlement's records. */
export function verifierCloture(
  bail: ValeursFiche,
  saisie: { dateSortie: string; retenues: readonly LigneRetenue[] },
  o: { depot: number; avance: number; devise: string; apresSortie?: readonly string[] },
): { ok: false; erreur: string } | { ok: true; cloture: Cloture } {
  if (!cloturable(bail, o.depot)) return { ok: false, erreur: "Ce bail est déjà terminé." };
  const dateSortie = saisie.dateSortie.trim();
  const date = validerDate(dateSortie);
  if (!date.valide) return { ok: false, erreur: date.erreur };
  const debut = cleDate(bail.date_debut);
  if (debut && cleDate(dateSortie) < debut)
    return {
      ok: false,
      erreur: `La date de sortie ne peut précéder le début du bail (${texte(bail.date_debut)}).`,
    };
  const apres = messageApresSortie(o.apresSortie ?? []);
  if (apres) return { ok: false, erreur: apres };
  const retenues: Retenue[] = [];
  for (const [i, l] of saisie.retenues.entries()) {
    const libelle = l.libelle.trim();
    if (!libelle) return { ok: false, erreur: `Donnez un libellé à la retenue n° ${i + 1}.` };
    const montant = l.montant === "" ? NaN : Number(l.montant);
    if (!Number.isFinite(montant) || montant <= 0 || !Number.isInteger(montant))
      return {
        ok: false,
        erreur: `Le montant de la retenue « ${libelle} » doit être un entier supérieur à zéro.`,
      };
    retenues.push({
      libelle,
      montant,
      nature: l.nature,
      ...(l.referenceTravaux ? { referenceTravaux: l.referenceTravaux } : {}),
    });
  }
  const solde = calculerSolde(o.depot, o.avance, retenues);
  const numero = texte(bail.numero_bail);
  const locataire = texte(bail.locataire_nom);
  const resume = [
    `${phraseResultat(solde.solde, o.devise)}.`,
    retenues.length
      ? `Retenues : ${retenues.map((r) => `${r.libelle} ${formaterMontant(r.montant, o.devise)}`).join(", ")}.`
      : "Aucune retenue.",
  ].join(" ");
  const mouvements: ValeursFiche[] = [
    mouvementCaisse(idCloture(bail), dateSortie, "Sortie", {
      code_bien: texte(bail.code_bien),
      categorie_flux: CATEGORIE_CAUTION,
      designation: `Solde de tout compte — ${locataire} (bail ${numero})`,
      mode_paiement: texte(bail.mode_paiement),
      montant_mvt: solde.depot,
      statut: "Payé",
      observations: resume,
      numero_bail: numero,
      // What the letter is drawn from again later.
      detail_cloture: JSON.stringify({ dateSortie, ...solde }),
    }),
  ];
  if (solde.loyersRetenus > 0)
    mouvements.push(
      mouvementCaisse(idRetenueLoyers(bail), dateSortie, "Entrée", {
        code_bien: texte(bail.code_bien),
        categorie_flux: CATEGORIE_LOYER,
        designation: `Loyers impayés retenus sur le dépôt de garantie — ${locataire} (bail ${numero})`,
        mode_paiement: MODE_RETENUE_DEPOT,
        montant_mvt: solde.loyersRetenus,
        statut: "Encaissé",
        observations: "Solde de tout compte",
        numero_bail: numero,
      }),
    );
  // The whole credit leaves the rent it was counted in: what part of it pays for deductions comes back in
  // as the rent or the repairs kept, so each amount is counted once and the account ends at zero.
  if (solde.avance > 0)
    mouvements.push(
      mouvementCaisse(idAvanceRestituee(bail), dateSortie, "Sortie", {
        code_bien: texte(bail.code_bien),
        categorie_flux: CATEGORIE_LOYER,
        designation: `Avance sur loyers restituée — ${locataire} (bail ${numero})`,
        mode_paiement: texte(bail.mode_paiement),
        montant_mvt: solde.avance,
        statut: "Payé",
        observations: "Solde de tout compte",
        numero_bail: numero,
      }),
    );
  if (solde.reparationsRetenues > 0) {
    const dossiers = retenues.map((r) => r.referenceTravaux).filter(Boolean);
    mouvements.push(
      mouvementCaisse(idReparationsRetenues(bail), dateSortie, "Entrée", {
        code_bien: texte(bail.code_bien),
        categorie_flux: CATEGORIE_REPARATIONS,
        designation: `Réparations retenues sur le dépôt de garantie — ${locataire} (bail ${numero})`,
        mode_paiement: MODE_RETENUE_DEPOT,
        montant_mvt: solde.reparationsRetenues,
        statut: "Encaissé",
        observations: dossiers.length
          ? `Solde de tout compte — travaux ${dossiers.join(", ")}`
          : "Solde de tout compte",
        numero_bail: numero,
      }),
    );
  }
  return {
    ok: true,
    cloture: {
      dateSortie,
      solde,
      mouvements,
      bail: { id: texte(bail.id), statut: STATUT_TERMINE, date_fin: dateSortie },
    },
  };
}

/** The settlement recorded for a lease, read back from its movement; null before the lease is closed. */
export function clotureEnregistree(
  bail: ValeursFiche,
  mouvements: readonly ValeursFiche[],
): { dateSortie: string; solde: SoldeCloture } | null {
  const m = mouvements.find((x) => texte(x.id) === idCloture(bail));
  if (!m) return null;
  try {
    const d = JSON.parse(texte(m.detail_cloture)) as Partial<SoldeCloture> & { dateSortie?: unknown };
    const retenues = Array.isArray(d.retenues)
      ? d.retenues.map((r) => ({
          libelle: texte(r?.libelle),
          montant: valeurNumerique(r?.montant),
          nature: (["loyers", "travaux", "autre"] as const).find((n) => n === r?.nature) ?? "autre",
          ...(texte(r?.referenceTravaux) ? { referenceTravaux: texte(r?.referenceTravaux) } : {}),
        }))
      : [];
    return {
      dateSortie: texte(d.dateSortie) || texte(m.date_mvt),
      solde: calculerSolde(valeurNumerique(d.depot), valeurNumerique(d.avance), retenues),
    };
  } catch {
    // A record from elsewhere without its detail: the deposit alone, as the movement says.
    return {
      dateSortie: texte(m.date_mvt),
      solde: calculerSolde(valeurNumerique(m.montant_mvt), 0, []),
    };
  }
}
