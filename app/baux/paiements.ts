// Payments and cash held. Each "Encaisser" is one new treasury movement (its own id, journaled by the save
// path) that names its receipt, lease, collector and mobile-money reference; the receipt itself is never
// rewritten, so two payments recorded apart never meet as one record. A "Remise d'espèces" is the cash a
// collaborator hands over; what each one holds is cash collected (rent and deposits) minus cash handed over.
import {
  CATEGORIE_LOYER,
  CATEGORIE_REMISE,
  formaterMontant,
  valeurNumerique,
  type ValeursFiche,
} from "../core";
import { estMouvementCaution } from "./caution";
import { erreurDateRecue, estPaiementLoyer, mouvementCaisse, texte } from "./compte";

export const MODE_ESPECES = "Espèces";

export interface SaisiePaiement {
  montant: number | "";
  /** "JJ/MM/AAAA". */
  date: string;
  mode: string;
  /** The mobile-money transaction reference, optional. */
  referenceTransaction: string;
}

export type VerificationPaiement =
  { ok: false; erreur: string } | { ok: false; confirmation: string } | { ok: true; mouvement: ValeursFiche };

/**
 * Checks a payment on a receipt and builds its movement. More than `reste` (what the receipt, or its lease,
 * still owes) asks for a confirmation: the excess is kept as the lease's credit. `id` is chosen once per
 * dialog, so a payment sent twice is one record.
 */
export function verifierPaiement(
  quittance: ValeursFiche,
  saisie: SaisiePaiement,
  o: {
    id: string;
    collecteur: string;
    reste: number;
    devise: string;
    confirme?: boolean;
    maintenant?: Date;
  },
): VerificationPaiement {
  const montant = saisie.montant === "" ? NaN : Number(saisie.montant);
  if (!Number.isFinite(montant) || montant <= 0 || !Number.isInteger(montant))
    return { ok: false, erreur: "Saisissez un montant encaissé entier supérieur à zéro." };
  const erreurDate = erreurDateRecue(saisie.date.trim(), "La date d'encaissement", o.maintenant);
  if (erreurDate) return { ok: false, erreur: erreurDate };
  if (!saisie.mode.trim()) return { ok: false, erreur: "Choisissez le mode de règlement." };
  if (montant > o.reste && !o.confirme) {
    const suite = texte(quittance.numero_bail)
      ? "L'excédent restera en avance sur le bail et réglera les prochaines quittances."
      : "L'excédent ne sera rattaché à aucune autre quittance.";
    return {
      ok: false,
      confirmation: `Le montant saisi (${formaterMontant(montant, o.devise)}) dépasse le reste à payer (${formaterMontant(Math.max(0, o.reste), o.devise)}). ${suite} Confirmez-vous cet encaissement ?`,
    };
  }
  const numero = texte(quittance.reference_loyer);
  const reference = saisie.referenceTransaction.trim();
  return {
    ok: true,
    mouvement: mouvementCaisse(o.id, saisie.date.trim(), "Entrée", {
      code_bien: texte(quittance.code_bien),
      categorie_flux: CATEGORIE_LOYER,
      designation: `Loyer ${texte(quittance.periode_loyer)} — ${texte(quittance.locataire_nom)} (quittance ${numero})`,
      mode_paiement: saisie.mode,
      montant_mvt: montant,
      statut: "Encaissé",
      observations: [`Quittance ${numero}`, reference ? `réf. ${reference}` : ""].filter(Boolean).join(", "),
      quittance_id: texte(quittance.id),
      reference_loyer: numero,
      numero_bail: texte(quittance.numero_bail),
      reference_transaction: reference,
      encaisse_par: o.collecteur,
    }),
  };
}

export interface SaisieRemise {
  collaborateur: string;
  montant: number | "";
  date: string;
}

/** A handover of cash from a collaborator to the owner, as a treasury record that is neither in nor out. */
export function verifierRemise(
  saisie: SaisieRemise,
  o: { id: string; detenu: number; devise: string; utilisateur: string; maintenant?: Date },
): { ok: false; erreur: string } | { ok: true; mouvement: ValeursFiche } {
  const collaborateur = saisie.collaborateur.trim();
  if (!collaborateur) return { ok: false, erreur: "Choisissez le collaborateur qui remet les espèces." };
  const montant = saisie.montant === "" ? NaN : Number(saisie.montant);
  if (!Number.isFinite(montant) || montant <= 0 || !Number.isInteger(montant))
    return { ok: false, erreur: "Saisissez un montant remis entier supérieur à zéro." };
  if (montant > o.detenu)
    return {
      ok: false,
      erreur: `${collaborateur} ne détient que ${formaterMontant(Math.max(0, o.detenu), o.devise)} en espèces.`,
    };
  const erreurDate = erreurDateRecue(saisie.date.trim(), "La date de remise", o.maintenant);
  if (erreurDate) return { ok: false, erreur: erreurDate };
  return {
    ok: true,
    mouvement: mouvementCaisse(o.id, saisie.date.trim(), "Entrée", {
      code_bien: "",
      categorie_flux: CATEGORIE_REMISE,
      designation: `Remise d'espèces de ${collaborateur}`,
      mode_paiement: MODE_ESPECES,
      montant_mvt: montant,
      statut: "Validé",
      observations: `Reçue par ${o.utilisateur}`,
      encaisse_par: collaborateur,
    }),
  };
}

export interface EspecesCollaborateur {
  collaborateur: string;
  encaisse: number;
  remis: number;
  detenu: number;
}

/** A deposit received in cash by whoever collected it: cash in hand until handed over, as a rent is. */
const estCautionEnEspeces = (m: ValeursFiche) =>
  estMouvementCaution(m) && texte(m.type_mouvement).toLowerCase().includes("entr");

/** Cash collected (rent and deposits) minus cash handed over, per collector, by name. */
export function especesDetenues(mouvements: readonly ValeursFiche[]): EspecesCollaborateur[] {
  const parNom = new Map<string, EspecesCollaborateur>();
  const ligne = (nom: string) => {
    let l = parNom.get(nom);
    if (!l) {
      l = { collaborateur: nom, encaisse: 0, remis: 0, detenu: 0 };
      parNom.set(nom, l);
    }
    return l;
  };
  for (const m of mouvements) {
    const nom = texte(m.encaisse_par);
    if (!nom || m.statut === "Annulée" || m.est_formation === true) continue;
    if ((estPaiementLoyer(m) || estCautionEnEspeces(m)) && texte(m.mode_paiement) === MODE_ESPECES)
      ligne(nom).encaisse += valeurNumerique(m.montant_mvt);
    else if (texte(m.categorie_flux) === CATEGORIE_REMISE) ligne(nom).remis += valeurNumerique(m.montant_mvt);
  }
  for (const l of parNom.values()) l.detenu = l.encaisse - l.remis;
  return [...parNom.values()].sort((a, b) => a.collaborateur.localeCompare(b.collaborateur, "fr"));
}
