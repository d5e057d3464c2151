// What the deposit's screens do with the store: record the deposit received, close the lease (its records
// once, then the lease "Terminé"), save the "Solde de tout compte" letter. Writes go through the screen's one
// save path (journal, training mode, collaborator hook).
import { dateDuJour, journaliser, TABLE_BAUX, type ValeursFiche } from "../core";
import { enregistrerFichier, produirePdfDepuis, type ProfilDocument } from "../documents";
import { bienDuCode } from "../loyers";
import { ficheStockee, type ContexteModule } from "../modules";
import { clotureEnregistree, type Cloture } from "./caution";
import { texte } from "./compte";
import { TABLE_TRESORERIE, type DonneesBaux } from "./operations";
import { definitionSoldeToutCompte, nomFichierSolde } from "./soldeToutCompte";

export const ACTION_CLOTURE = "CLOTURE_BAIL";

const META = new Set(["op_uuid", "version_enregistrement", "cree_le", "modifie_le", "est_formation"]);

/**
 * A record's stored values with a change applied, without the save path's own fields: a collaborator's
 * change replaces the whole record on the main device, so it must carry every value, not only the change.
 */
export function ficheModifiee(fiche: ValeursFiche, changement: ValeursFiche): ValeursFiche {
  const stockee = ficheStockee(fiche);
  return {
    ...Object.fromEntries(Object.entries(stockee).filter(([cle]) => !META.has(cle))),
    ...changement,
  };
}

/**
 * Writes the settlement's records (ids made from the lease's, so a second run rewrites them), then ends the
 * lease. A failure stops at once and says where: what is written stays consistent and the dialog may retry.
 */
export async function enregistrerCloture(
  ctx: ContexteModule,
  bail: ValeursFiche,
  cloture: Cloture,
): Promise<{ ok: true } | { ok: false; message: string }> {
  const existants = new Map((await ctx.lireTable(TABLE_TRESORERIE)).map((m) => [m.id, m]));
  for (const m of cloture.mouvements) {
    const avant = existants.get(texte(m.id));
    const r = await ctx.enregistrer(
      TABLE_TRESORERIE,
      avant ? { ...m, reference_mvt: avant.reference_mvt } : m,
      avant ? Number(avant.version_enregistrement) || 1 : undefined,
    );
    if (!r.ok) return { ok: false, message: r.message || "Solde du dépôt non enregistré." };
  }
  const l = await ctx.enregistrer(
    TABLE_BAUX,
    ficheModifiee(bail, cloture.bail),
    Number(bail.version_enregistrement) || 1,
  );
  if (!l.ok) return { ok: false, message: l.message || "Le bail n'a pas pu passer à « Terminé »." };
  if (!ctx.collaborateur && !ctx.modeFormation) {
    try {
      const s = cloture.solde;
      await journaliser(
        ctx.utilisateur,
        ACTION_CLOTURE,
        `${TABLE_BAUX}:${texte(bail.id)}`,
        `bail=${texte(bail.numero_bail)} sortie=${cloture.dateSortie} depot=${s.depot} avance=${s.avance} retenues=${s.totalRetenues} solde=${s.solde}`,
      );
    } catch {
      // The records are written; a journal that cannot be written must not hide that.
    }
  }
  return { ok: true };
}

/** Saves the letter of a closed lease, drawn from its recorded settlement. */
export async function exporterSoldeToutCompte(
  bail: ValeursFiche,
  d: DonneesBaux,
  structure: ProfilDocument,
  maintenant = new Date(),
) {
  const cloture = clotureEnregistree(bail, d.mouvements);
  if (!cloture)
    return { ok: false, message: "Ce bail n'a pas de solde de tout compte : clôturez-le d'abord." };
  const base64 = await produirePdfDepuis((l) =>
    definitionSoldeToutCompte(
      bail,
      cloture,
      bienDuCode(bail.code_bien, d.biens),
      structure,
      dateDuJour(maintenant),
      l,
    ),
  );
  return enregistrerFichier(nomFichierSolde(bail), "application/pdf", base64, false);
}
