// What the leases' screens do with the store: read the accounts, record a payment, prepare a month, create
// leases from receipts, save the statement, open WhatsApp. Every write goes through the module screen's one
// save path (journal, training mode, collaborator hook).
import {
  dateDuJour,
  formaterMontant,
  journaliser,
  paysParCode,
  TABLE_BAUX,
  type Fiche,
  type ValeursFiche,
} from "../core";
import { enregistrerFichier, ouvrirWhatsApp, produirePdfDepuis, type ProfilDocument } from "../documents";
import { bienDuCode, creerQuittances, numeroInternational, TABLE_BIENS } from "../loyers";
import { ficheStockee, type ContexteModule } from "../modules";
import { cleAujourdhui, compteDuBail, indexerComptes, texte, type CompteBail } from "./compte";
import type { PreparationBaux } from "./preparation";
import type { PropositionBail } from "./migration";
import { definitionReleve, nomFichierReleve, texteRelanceBail, texteSoldeWhatsApp } from "./releve";

export const TABLE_LOYERS = "locations_loyers";
export const TABLE_TRESORERIE = "tresorerie_propriete";
export const ACTION_REGLEMENT_AVANCE = "REGLEMENT_AVANCE";
export const ACTION_RELANCE = "RELANCE_LOYER";

/** The stored records (what a screen shows may be worked out from them). */
export const stockees = (fiches: readonly Fiche[]): Fiche[] => fiches.map((f) => ficheStockee(f));

export interface DonneesBaux {
  baux: ValeursFiche[];
  quittances: ValeursFiche[];
  mouvements: ValeursFiche[];
  biens: ValeursFiche[];
}

/** Leases, receipts, treasury and properties as the screen reads them (a collaborator's copy included). */
export async function lireDonneesBaux(ctx: ContexteModule): Promise<DonneesBaux> {
  const lire = (table: string) =>
    table === ctx.config.table ? Promise.resolve(stockees(ctx.fiches)) : ctx.lireTable(table).catch(() => []);
  const [baux, quittances, mouvements, biens] = await Promise.all([
    lire(TABLE_BAUX),
    lire(TABLE_LOYERS),
    lire(TABLE_TRESORERIE),
    lire(TABLE_BIENS),
  ]);
  return { baux, quittances, mouvements, biens };
}

export function compteDe(bail: ValeursFiche, d: DonneesBaux, maintenant = new Date()): CompteBail {
  return compteDuBail(
    texte(bail.numero_bail),
    indexerComptes(d.quittances, d.mouvements),
    cleAujourdhui(maintenant),
  );
}

export function bailDe(numero: unknown, baux: readonly ValeursFiche[]): ValeursFiche | undefined {
  const n = texte(numero);
  return n ? baux.find((b) => texte(b.numero_bail) === n) : undefined;
}

/**
 * Creates the month's receipts and journals each settlement by an earlier advance: in one batch with the
 * receipts where the screen offers batches, else after them.
 */
export async function creerQuittancesDuMois(ctx: ContexteModule, p: PreparationBaux) {
  const crees = new Set(p.aCreer.map((q) => q.reference_loyer));
  const reglements = p.reglements
    .filter((x) => crees.has(x.reference))
    .map((reglement) => ({
      utilisateur: ctx.utilisateur,
      action: ACTION_REGLEMENT_AVANCE,
      cible: `${TABLE_LOYERS}:${reglement.reference}`,
      details: `bail=${reglement.numeroBail} montant=${reglement.montant}`,
    }));
  if (ctx.enregistrerLot) return creerQuittances(ctx, p.aCreer, reglements);
  const r = await creerQuittances(ctx, p.aCreer);
  if (!ctx.collaborateur && !ctx.modeFormation) {
    for (const e of reglements) {
      try {
        await journaliser(e.utilisateur, e.action, e.cible, e.details);
      } catch {
        // The receipts are written; a journal that cannot be written must not hide that.
      }
    }
  }
  return r;
}

/** Creates the proposed leases, then ties each tenancy's receipts to its lease. */
export async function creerBauxDepuisQuittances(
  ctx: ContexteModule,
  propositions: readonly PropositionBail[],
) {
  const quittances = new Map((await ctx.lireTable(TABLE_LOYERS)).map((q) => [q.id, q]));
  let baux = 0;
  let liees = 0;
  for (const p of propositions) {
    const r = await ctx.enregistrer(TABLE_BAUX, p.bail);
    if (!r.ok) return { baux, liees, erreur: r.message || "Enregistrement non appliqué." };
    baux++;
    for (const id of p.quittances) {
      const q = quittances.get(id);
      if (!q) continue;
      const l = await ctx.enregistrer(
        TABLE_LOYERS,
        { id, numero_bail: p.bail.numero_bail },
        Number(q.version_enregistrement) || 1,
      );
      if (l.ok) liees++;
    }
  }
  return { baux, liees, erreur: undefined };
}

export async function exporterReleve(
  bail: ValeursFiche,
  d: DonneesBaux,
  structure: ProfilDocument,
  maintenant = new Date(),
) {
  const compte = compteDe(bail, d, maintenant);
  const bien = bienDuCode(bail.code_bien, d.biens);
  const base64 = await produirePdfDepuis((l) =>
    definitionReleve(bail, compte, bien, structure, dateDuJour(maintenant), l),
  );
  return enregistrerFichier(nomFichierReleve(bail), "application/pdf", base64, false);
}

type Profil = ProfilDocument & { paysCode?: string };

function numeroDuLocataire(bail: ValeursFiche, structure: Profil): string {
  return numeroInternational(bail.telephone, paysParCode(structure.paysCode).indicatif);
}

/** The balance to the tenant's WhatsApp. */
export async function envoyerSolde(bail: ValeursFiche, d: DonneesBaux, structure: Profil) {
  const numero = numeroDuLocataire(bail, structure);
  const locataire = texte(bail.locataire_nom) || "ce locataire";
  if (!numero)
    return { ok: false, message: `Aucun numéro de téléphone pour ${locataire} : ajoutez-le au bail.` };
  const compte = compteDe(bail, d);
  const r = await ouvrirWhatsApp(
    texteSoldeWhatsApp(bail, compte, bienDuCode(bail.code_bien, d.biens), structure),
    numero,
  );
  return { ok: true, url: r.url, message: `Relevé WhatsApp ouvert pour ${locataire}.` };
}

/** "Relancer" a lease: WhatsApp with the whole amount owed, then the journal entry. */
export async function relancerBail(
  bail: ValeursFiche,
  d: DonneesBaux,
  o: { structure: Profil; utilisateur: string; journaliser: boolean },
) {
  const locataire = texte(bail.locataire_nom) || "ce locataire";
  const numero = numeroDuLocataire(bail, o.structure);
  if (!numero)
    return {
      ok: false,
      message: `Aucun numéro de téléphone pour ${locataire} : ajoutez-le au bail pour le relancer par WhatsApp.`,
    };
  const compte = compteDe(bail, d);
  const r = await ouvrirWhatsApp(
    texteRelanceBail(bail, compte, bienDuCode(bail.code_bien, d.biens), o.structure),
    numero,
  );
  if (o.journaliser) {
    try {
      await journaliser(
        o.utilisateur,
        ACTION_RELANCE,
        `${TABLE_BAUX}:${texte(bail.id)}`,
        `bail=${texte(bail.numero_bail)} reste=${compte.duAujourdhui} depuis=${compte.plusAncienneEcheance}`,
      );
    } catch {
      // WhatsApp is already open; a journal that cannot be written must not hide that.
    }
  }
  return { ok: true, url: r.url, message: `Relance WhatsApp ouverte pour ${locataire}.` };
}

/** "Solde : 140 000 FCFA dû", "Avance : 100 000 FCFA", "À jour". */
export function libelleSolde(compte: CompteBail, devise: string): string {
  if (compte.duAujourdhui > 0) return `${formaterMontant(compte.duAujourdhui, devise)} dû ce jour`;
  if (compte.duAujourdhui < 0) return `Avance de ${formaterMontant(-compte.duAujourdhui, devise)}`;
  return "À jour";
}
