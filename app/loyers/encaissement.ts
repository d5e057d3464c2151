// Recording a payment on a receipt: what the receipt becomes, and the treasury movement that goes with it.
import {
  codeAuto,
  formaterMontant,
  moduleParId,
  validerDate,
  valeurNumerique,
  type Fiche,
  type ValeursFiche,
  MODULE_LOYERS,
  MODULE_TRESORERIE,
  TABLE_TRESORERIE,
} from "../core";
import type { ContexteModule } from "../modules";

export const STATUT_PAYE = "Payé";
export const STATUT_PARTIEL = "Partiel";

/** The treasury module's modes of payment, plus "Wave". */
export function modesPaiement(): string[] {
  const modes = moduleParId(MODULE_TRESORERIE).champs.find((c) => c.cle === "mode_paiement")?.options ?? [];
  return modes.includes("Wave") ? [...modes] : [...modes, "Wave"];
}

export function totalDu(f: ValeursFiche): number {
  return Math.max(0, valeurNumerique(f.quantite) * valeurNumerique(f.prix_unitaire));
}

/** What is left to pay, never negative. */
export function arriere(f: ValeursFiche): number {
  return Math.max(0, totalDu(f) - valeurNumerique(f.montant_verse));
}

export interface SaisieEncaissement {
  montant: number | "";
  /** "JJ/MM/AAAA". */
  date: string;
  mode: string;
  /** Records the treasury movement "Entrée / Loyer encaissé". */
  mouvement: boolean;
}

export type VerificationEncaissement =
  | { ok: false; erreur: string }
  | { ok: false; confirmation: string }
  | { ok: true; fiche: ValeursFiche; mouvement?: ValeursFiche; reste: number };

const clesLoyer = () => moduleParId(MODULE_LOYERS).champs.map((c) => c.cle);

/**
 * Checks a payment and computes the writes. More than the arrears needs `confirme`; the movement's id and
 * operation id follow from the receipt and its version, so a payment sent twice writes one movement.
 */
export function verifierEncaissement(
  fiche: Fiche,
  saisie: SaisieEncaissement,
  devise: string,
  confirme = false,
): VerificationEncaissement {
  const montant = saisie.montant === "" ? NaN : Number(saisie.montant);
  if (!Number.isFinite(montant) || montant <= 0)
    return { ok: false, erreur: "Saisissez un montant encaissé supérieur à zéro." };
  const date = validerDate(saisie.date.trim());
  if (!date.valide) return { ok: false, erreur: date.erreur };
  if (!saisie.mode.trim()) return { ok: false, erreur: "Choisissez le mode de règlement." };
  const du = arriere(fiche);
  if (montant > du && !confirme) {
    return {
      ok: false,
      confirmation: `Le montant saisi (${formaterMontant(montant, devise)}) dépasse l'arriéré restant (${formaterMontant(du, devise)}). Confirmez-vous cet encaissement ?`,
    };
  }
  const valeurs: ValeursFiche = { id: fiche.id };
  for (const cle of clesLoyer()) valeurs[cle] = fiche[cle] ?? "";
  valeurs.montant_verse = valeurNumerique(fiche.montant_verse) + montant;
  const reste = arriere(valeurs);
  valeurs.statut = reste === 0 ? STATUT_PAYE : STATUT_PARTIEL;
  valeurs.date_encaissement = saisie.date.trim();
  valeurs.mode_encaissement = saisie.mode;
  valeurs.est_exemple = fiche.est_exemple === true;
  const numero = String(fiche.reference_loyer ?? "").trim();
  const idMouvement = `encaissement-${fiche.id}-${fiche.version_enregistrement ?? 1}`;
  const mouvement: ValeursFiche | undefined = saisie.mouvement
    ? {
        id: idMouvement,
        op_uuid: idMouvement,
        reference_mvt: codeAuto("CAI"),
        date_mvt: saisie.date.trim(),
        code_bien: fiche.code_bien ?? "",
        type_mouvement: "Entrée",
        categorie_flux: "Loyer encaissé",
        designation: `Loyer ${String(fiche.periode_loyer ?? "").trim()} — ${String(fiche.locataire_nom ?? "").trim()} (quittance ${numero})`,
        mode_paiement: saisie.mode,
        montant_mvt: montant,
        statut: "Encaissé",
        observations: `Quittance ${numero}`,
        est_exemple: false,
      }
    : undefined;
  return { ok: true, fiche: valeurs, mouvement, reste };
}

/** Writes the receipt, then the movement; says which part failed when one does. */
export async function enregistrerEncaissement(
  ctx: ContexteModule,
  fiche: Fiche,
  saisie: SaisieEncaissement,
  confirme: boolean,
): Promise<{ ok: boolean; message: string; confirmation?: string; ecrit?: boolean }> {
  const v = verifierEncaissement(fiche, saisie, ctx.devise, confirme);
  if (!v.ok)
    return "confirmation" in v
      ? { ok: false, message: "", confirmation: v.confirmation }
      : { ok: false, message: v.erreur };
  const r = await ctx.enregistrer(ctx.config.table, v.fiche, Number(fiche.version_enregistrement) || 1);
  if (!r.ok) return { ok: false, message: r.message || "Encaissement non appliqué." };
  if (v.mouvement) {
    const m = await ctx.enregistrer(TABLE_TRESORERIE, v.mouvement);
    if (!m.ok) {
      return {
        ok: false,
        ecrit: true,
        message: `Encaissement enregistré, mais le mouvement de trésorerie est refusé : ${m.message || "enregistrement non appliqué."}`,
      };
    }
  }
  const montant = formaterMontant(Number(saisie.montant), ctx.devise);
  const suite = v.reste === 0 ? "loyer soldé" : `reste ${formaterMontant(v.reste, ctx.devise)}`;
  return { ok: true, ecrit: true, message: `Encaissement de ${montant} enregistré (${suite}).` };
}
