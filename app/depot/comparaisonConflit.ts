// What the conflict dialog shows of one conflict: texts of the header and the field-by-field rows.
import { cleAffichage, libelleChampAffiche, moduleParTable, texteValeurChamp } from "../core";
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

/** How the dialog names the record: its display key (code, number, designation) as in the lists. */
export function cleFicheConflit(conflit: ConflitSync): string {
  const cle = cleAffichage({ ...(conflit.distant ?? {}), ...(conflit.local ?? {}), id: conflit.id });
  return cle === String(conflit.id) ? String(conflit.id).slice(0, 12) : cle;
}

/**
 * The local record's fields in their order, then the other record's remaining ones; envelope left out.
 * Labels and values read as on the module screen (amounts with the currency); a field the module does
 * not know keeps its key and its raw value.
 */
export function lignesComparaison(conflit: ConflitSync, devise?: string): LigneComparaison[] {
  const definitions = new Map((moduleParTable(conflit.table)?.champs ?? []).map((c) => [c.cle, c]));
  const local = conflit.local ?? {};
  const distant = conflit.distant ?? {};
  const champs = [...new Set([...Object.keys(local), ...Object.keys(distant)])];
  return champs
    .filter((champ) => !CHAMPS_ENVELOPPE.has(champ))
    .map((champ) => {
      const def = definitions.get(champ);
      const l = def ? texteValeurChamp(def, local[champ], devise) : texteValeur(local[champ]);
      const d = def ? texteValeurChamp(def, distant[champ], devise) : texteValeur(distant[champ]);
      return {
        champ,
        libelle: libelleChampAffiche(champ, def, devise),
        local: l,
        distant: d,
        differente: texteValeur(local[champ]) !== texteValeur(distant[champ]),
      };
    });
}
