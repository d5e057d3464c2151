// The one save path of the form, quick creation, CSV import and the features: the local store, or the
// main device.
import {
  enregistrerFiche,
  enregistrerFichesLot,
  nouvelUuid,
  type DemandeJournal,
  type Fiche,
  type ValeursFiche as Valeurs,
} from "../core";
import type { MutationExterne, ReponseMutationExterne } from "./changements";

export type ResultatEnregistrement =
  { ok: true; fiche: Fiche; message?: string } | { ok: false; message?: string; conflit?: boolean };

export interface DemandeEnregistrement {
  table: string;
  valeurs: Valeurs;
  /** The version the edited record had when the form opened; absent when creating. */
  versionBase?: number;
  utilisateur: string;
  modeFormation: boolean;
  onMutationExterne?: (mutation: MutationExterne) => Promise<ReponseMutationExterne>;
}

export async function cheminEnregistrement({
  table,
  valeurs,
  versionBase,
  utilisateur,
  modeFormation,
  onMutationExterne,
}: DemandeEnregistrement): Promise<ResultatEnregistrement> {
  if (!onMutationExterne || modeFormation) {
    return { ok: true, fiche: await enregistrerFiche(table, valeurs, utilisateur, modeFormation) };
  }
  const maintenant = new Date().toISOString();
  const id = typeof valeurs.id === "string" && valeurs.id ? valeurs.id : nouvelUuid();
  const record = {
    ...valeurs,
    id,
    op_uuid: nouvelUuid(),
    version_enregistrement: versionBase !== undefined ? versionBase + 1 : 1,
    cree_le: maintenant,
    modifie_le: maintenant,
    est_formation: false,
  } as Fiche;
  const reponse = await onMutationExterne({ type: "upsert", table, record, base_version: versionBase });
  if (reponse.conflict) {
    return {
      ok: false,
      conflit: true,
      message: reponse.message || "Conflit détecté : choisissez la version dans la fenêtre de résolution.",
    };
  }
  if (reponse.offline) {
    return {
      ok: true,
      fiche: record,
      message:
        reponse.message ||
        "Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.",
    };
  }
  if (reponse.ok)
    return { ok: true, fiche: (reponse.record as Fiche | undefined) ?? record, message: reponse.message };
  return { ok: false, message: reponse.message || "Enregistrement refusé par l'appareil maître." };
}

export type ResultatLot =
  { ok: true; fiches: Fiche[] } | { ok: false; enregistrees: number; message: string };

export interface DemandeLot {
  table: string;
  lignes: readonly Valeurs[];
  utilisateur: string;
  modeFormation: boolean;
  /** Entries journaled with the batch (the owner's store only). */
  journal?: readonly DemandeJournal[];
  onMutationExterne?: (mutation: MutationExterne) => Promise<ReponseMutationExterne>;
}

/**
 * Many new or changed records of one store at once. In this device's store, one transaction: all of them
 * or, on any failure, none. To the main device, one by one, stopping at the first refusal (what went
 * before it stays, as each is its own change there).
 */
export async function cheminEnregistrementLot(d: DemandeLot): Promise<ResultatLot> {
  if (!d.onMutationExterne || d.modeFormation) {
    try {
      const fiches = await enregistrerFichesLot(d.table, d.lignes, d.utilisateur, {
        formation: d.modeFormation,
        journal: d.journal,
      });
      return { ok: true, fiches };
    } catch (e) {
      const detail = e instanceof Error ? e.message : String(e);
      return { ok: false, enregistrees: 0, message: `Aucune fiche enregistrée : ${detail}` };
    }
  }
  const fiches: Fiche[] = [];
  for (const valeurs of d.lignes) {
    const r = await cheminEnregistrement({ ...d, valeurs });
    if (!r.ok)
      return { ok: false, enregistrees: fiches.length, message: r.message || "Enregistrement non appliqué." };
    fiches.push(r.fiche);
  }
  return { ok: true, fiches };
}
