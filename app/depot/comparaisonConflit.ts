// What the conflict dialog shows of one conflict: texts of the header and the field-by-field rows.
import { moduleParTable } from "../core";
import type { ConflitSync } from "./conflits";

/** Envelope fields: they differ on every device and say nothing about the user's change. */
export const CHAMPS_ENVELOPPE: ReadonlySet<string> = new Set([
  "id",
  "op_uuid",
  "cree_le",
  "modifie_le",
  "version_enregistrement",
  "est_exemple",
  "est_formation",
]);

export interface LigneComparaison {
  champ: string;
  libelle: string;
  local: string;
  distant: string;
  differente: boolean;
}

export function texteValeur(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return "—";
  if (typeof valeur === "object") return JSON.stringify(valeur);
  return String(valeur);
}

/** A record's version as the dialog and the resolution read it: 1 when missing or unreadable. */
export function versionDe(fiche: Record<string, unknown> | undefined): number {
  const v = Number(fiche?.version_enregistrement);
  return Number.isFinite(v) && v >= 1 ? Math.trunc(v) : 1;
}

export function titreConflits(restants: number): string {
  return `Conflit de synchronisation (${restants} ${restants > 1 ? "restants" : "restant"})`;
}

export function nomModuleConflit(table: string): string {
  return moduleParTable(table)?.nom ?? table;
}

export function badgeSource(source: ConflitSync["source"]): string {
  return source === "wifi" ? "Conflit Wi-Fi (HTTP 409)" : "Conflit paquet local (.json)";
}

/** The local record's fields in their order, then the other record's remaining ones; envelope left out. */
export function lignesComparaison(conflit: ConflitSync): LigneComparaison[] {
  const libelles = new Map((moduleParTable(conflit.table)?.champs ?? []).map((c) => [c.cle, c.libelle]));
  const local = conflit.local ?? {};
  const distant = conflit.distant ?? {};
  const champs = [...new Set([...Object.keys(local), ...Object.keys(distant)])];
  return champs
    .filter((champ) => !CHAMPS_ENVELOPPE.has(champ))
    .map((champ) => {
      const l = texteValeur(local[champ]);
      const d = texteValeur(distant[champ]);
      return { champ, libelle: libelles.get(champ) ?? champ, local: l, distant: d, differente: l !== d };
    });
}
