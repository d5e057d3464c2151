// The one save path of the form, quick creation, CSV import and the features: the local store, or the
// main device.
import { enregistrerFiche, nouvelUuid, type Fiche, type ValeursFiche as Valeurs } from "../core";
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
