// Reminding a late tenant: a courteous message to the tenant's own WhatsApp number, and a journal entry.
import {
  cleTriDate,
  dateDuJour,
  formaterMontant,
  journaliser,
  lireFiches,
  paysParCode,
  type ValeursFiche,
  texte,
} from "../core";
import { ouvrirWhatsApp } from "../documents";
import { bienDuCode, designationBien, TABLE_BIENS } from "./biens";
import { arriere } from "./encaissement";

export const ACTION_RELANCE = "RELANCE_LOYER";

/** Something is left to pay and the due date has passed (or the receipt is marked "En retard"). */
export function estEnRetard(f: ValeursFiche, maintenant: Date = new Date()): boolean {
  if (arriere(f) <= 0) return false;
  if (texte(f.statut) === "En retard") return true;
  const echeance = cleTriDate(texte(f.date_echeance));
  return /^\d{4}-\d{2}-\d{2}$/.test(echeance) && echeance < cleTriDate(dateDuJour(maintenant));
}

/**
 * The tenant's number in international form, digits only: "+242 06 612 34 58" and "00242…" keep their
 * country code, a national number gets the profile's country code. Empty when it holds no digit.
 */
export function numeroInternational(telephone: unknown, indicatif: string): string {
  const brut = texte(telephone);
  const chiffres = brut.replace(/\D/g, "");
  if (!chiffres) return "";
  if (brut.startsWith("+")) return chiffres;
  if (chiffres.startsWith("00")) return chiffres.slice(2);
  const pays = indicatif.replace(/\D/g, "");
  return chiffres.startsWith(pays) && chiffres.length > 10 ? chiffres : `${pays}${chiffres}`;
}

export interface ProfilRelance {
  nomOrganisme?: string;
  signataireTitre?: string;
  signataireNom?: string;
  devise?: string;
  paysCode?: string;
}

/** The landlord as a tenant knows them: the signatory's name, else the organisation's. */
export function nomBailleur(s: ProfilRelance): string {
  const nom = [s.signataireTitre, s.signataireNom].map(texte).filter(Boolean).join(" ");
  return nom || texte(s.nomOrganisme);
}

export function texteRelance(f: ValeursFiche, bien: ValeursFiche | undefined, s: ProfilRelance): string {
  const periode = texte(f.periode_loyer) || texte(f.date_echeance);
  const reste = formaterMontant(arriere(f), s.devise || "FCFA");
  const organisme = texte(s.nomOrganisme);
  const bailleur = nomBailleur(s);
  return [
    `Bonjour ${texte(f.locataire_nom)},`,
    "",
    `Sauf erreur de notre part, le loyer de ${periode} pour ${designationBien(f.code_bien, bien)} n'est pas encore entièrement réglé : il reste ${reste} à payer.`,
    "Nous vous remercions de bien vouloir régulariser ce montant dans les meilleurs délais. Si le paiement a été fait entre-temps, merci de ne pas tenir compte de ce message.",
    "",
    "Cordialement,",
    bailleur,
    ...(organisme && organisme !== bailleur ? [organisme] : []),
  ].join("\n");
}

export interface OptionsRelance {
  /** The organisation profile (currency, country, signatory). */
  structure: ProfilRelance;
  /** The signed-in account's `identifiant`, for the journal. */
  utilisateur: string;
  /** Training reminders are not journaled, like training records. */
  modeFormation?: boolean;
  /** Properties to name the property from; read from the store when absent. */
  biens?: readonly ValeursFiche[];
  /** False where there is no local journal (a collaborator's browser). Default true. */
  journaliser?: boolean;
}

export interface ResultatRelance {
  ok: boolean;
  message: string;
  /** The WhatsApp link, when one was opened. */
  url?: string;
}

/** Opens WhatsApp on the tenant's number with the reminder, then journals "RELANCE_LOYER". */
export async function relancerLoyer(fiche: ValeursFiche, o: OptionsRelance): Promise<ResultatRelance> {
  const locataire = texte(fiche.locataire_nom) || "ce locataire";
  const numero = numeroInternational(fiche.telephone, paysParCode(o.structure.paysCode).indicatif);
  if (!numero) {
    return {
      ok: false,
      message: `Aucun numéro de téléphone pour ${locataire} : ajoutez-le à la quittance pour le relancer par WhatsApp.`,
    };
  }
  const biens = o.biens ?? (await lireFiches(TABLE_BIENS).catch(() => []));
  const texteMessage = texteRelance(fiche, bienDuCode(fiche.code_bien, biens), o.structure);
  const r = await ouvrirWhatsApp(texteMessage, numero);
  if (o.journaliser !== false && !o.modeFormation) {
    try {
      await journaliser(
        o.utilisateur,
        ACTION_RELANCE,
        `locations_loyers:${texte(fiche.id)}`,
        `quittance=${texte(fiche.reference_loyer)} reste=${arriere(fiche)} periode=${texte(fiche.periode_loyer)}`,
      );
    } catch {
      // WhatsApp is already open; a journal that cannot be written must not hide that.
    }
  }
  return { ok: true, url: r.url, message: `Relance WhatsApp ouverte pour ${locataire}.` };
}
