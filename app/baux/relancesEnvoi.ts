// Sending a stage: its WhatsApp text to the tenant's number, its letter saved as a PDF, and one journal entry
// per stage sent (the day it was sent, the due date and the amount), from which the stages already sent are
// read back. A stage sent both ways on one day is journaled once.
import {
  dateDuJour,
  journaliser,
  lireEntreesAction,
  paysParCode,
  TABLE_BAUX,
  type EntreeJournal,
  type ValeursFiche,
} from "../core";
import { enregistrerFichier, ouvrirWhatsApp, produirePdfDepuis, type ProfilDocument } from "../documents";
import { bienDuCode, numeroInternational } from "../loyers";
import { cleAujourdhui, texte } from "./compte";
import { LIBELLES_ETAPES, type Etape, type EtapeDue, type EtapeEnvoyee } from "./relances";
import { definitionLettre, nomFichierLettre, texteEtape } from "./relancesLettres";

export const ACTION_ETAPE_RELANCE = "RELANCE_ETAPE";

const ETAPES = Object.keys(LIBELLES_ETAPES) as Etape[];

/** The stages sent, read from their journal entries (entries of another shape are skipped). */
export function etapesEnvoyees(entrees: readonly EntreeJournal[]): EtapeEnvoyee[] {
  const envoyees: EtapeEnvoyee[] = [];
  for (const e of entrees) {
    if (e.action !== ACTION_ETAPE_RELANCE) continue;
    try {
      const d = JSON.parse(e.details) as Record<string, unknown>;
      const etape = d.etape as Etape;
      if (!ETAPES.includes(etape) || typeof d.bail !== "string" || typeof d.date !== "string") continue;
      envoyees.push({
        numeroBail: d.bail,
        etape,
        date: d.date,
        echeance: texte(d.echeance),
        montant: typeof d.montant === "number" ? d.montant : 0,
        utilisateur: e.utilisateur,
      });
    } catch {
      // Not one of ours: nothing to read.
    }
  }
  return envoyees;
}

/** Every stage sent on this device. */
export async function lireEtapesEnvoyees(): Promise<EtapeEnvoyee[]> {
  return etapesEnvoyees(await lireEntreesAction(ACTION_ETAPE_RELANCE));
}

export interface OptionsEnvoi {
  structure: ProfilDocument & { paysCode?: string };
  biens: readonly ValeursFiche[];
  utilisateur: string;
  delaiAccorde: number;
  /** Where there is no journal (a collaborator's browser), nothing is recorded. */
  journaliser: boolean;
  /** Training sends its text and its letter but records nothing, as it writes no real record. */
  modeFormation?: boolean;
  maintenant?: Date;
}

export interface ResultatEnvoi {
  ok: boolean;
  message: string;
  url?: string;
}

/** Journals the stage unless it is already journaled today for the same lease and due date. */
async function noterEtape(e: EtapeDue, o: OptionsEnvoi): Promise<void> {
  if (!o.journaliser || o.modeFormation) return;
  const jour = cleAujourdhui(o.maintenant);
  const bail = texte(e.bail.numero_bail);
  const deja = (await lireEtapesEnvoyees()).some(
    (x) => x.numeroBail === bail && x.etape === e.etape && x.date === jour && x.echeance === e.echeance,
  );
  if (deja) return;
  await journaliser(
    o.utilisateur,
    ACTION_ETAPE_RELANCE,
    `${TABLE_BAUX}:${texte(e.bail.id)}`,
    JSON.stringify({ bail, etape: e.etape, date: jour, echeance: e.echeance, montant: e.montant }),
  );
}

const optionsLettre = (e: EtapeDue, o: OptionsEnvoi) => ({
  structure: o.structure,
  bien: bienDuCode(e.bail.code_bien, o.biens),
  delaiAccorde: o.delaiAccorde,
  dateDocument: dateDuJour(o.maintenant),
});

/** The stage's text to the tenant's WhatsApp, then its journal entry. */
export async function envoyerEtapeWhatsApp(e: EtapeDue, o: OptionsEnvoi): Promise<ResultatEnvoi> {
  const locataire = texte(e.bail.locataire_nom) || "ce locataire";
  const numero = numeroInternational(e.bail.telephone, paysParCode(o.structure.paysCode).indicatif);
  if (!numero) {
    return {
      ok: false,
      message: `Aucun numéro de téléphone pour ${locataire} : ajoutez-le au bail pour lui envoyer « ${LIBELLES_ETAPES[e.etape]} ».`,
    };
  }
  const r = await ouvrirWhatsApp(texteEtape(e, optionsLettre(e, o)), numero);
  try {
    await noterEtape(e, o);
  } catch {
    // WhatsApp is already open; a journal that cannot be written must not hide that.
  }
  return {
    ok: true,
    url: r.url,
    message: `« ${LIBELLES_ETAPES[e.etape]} » ouverte dans WhatsApp pour ${locataire}.`,
  };
}

/** The stage's A4 letter saved as a PDF, then its journal entry. */
export async function enregistrerLettreEtape(e: EtapeDue, o: OptionsEnvoi): Promise<ResultatEnvoi> {
  const options = optionsLettre(e, o);
  const base64 = await produirePdfDepuis((l) => definitionLettre(e, options, l));
  const r = await enregistrerFichier(
    nomFichierLettre(e, options.dateDocument),
    "application/pdf",
    base64,
    false,
  );
  if (r.ok) {
    try {
      await noterEtape(e, o);
    } catch {
      // The letter is saved; a journal that cannot be written must not hide that.
    }
  }
  return { ok: r.ok, message: r.message };
}

/** One stage sent one way: its WhatsApp text, or its letter. */
export function envoyerEtape(
  e: EtapeDue,
  quoi: "whatsapp" | "lettre",
  o: OptionsEnvoi,
): Promise<ResultatEnvoi> {
  return quoi === "whatsapp" ? envoyerEtapeWhatsApp(e, o) : enregistrerLettreEtape(e, o);
}
