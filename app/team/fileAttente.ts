// The offline queue of a collaborator's browser: changes not yet accepted by the main device, kept in local
// storage across reloads, sign-outs and restarts, and shown over the snapshot's tables.
import { hmac } from "@noble/hashes/hmac.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex, utf8ToBytes } from "@noble/hashes/utils.js";
import { appliquerCalculs, catalogue, fichesLisibles, moduleParTable, sha256HexSync } from "../core";
import type { Changement } from "../depot";

export const CLE_FILE = "vantro-wifi-offline-queue";

export type FicheWifi = Record<string, unknown> & { id?: unknown };

/** A queued change; also the body sent to the server (with `force`). */
export interface ChangementFile {
  op_uuid: string;
  type: "upsert" | "delete";
  table: string;
  record?: FicheWifi;
  id?: string;
  base_version?: number;
  cree_le: string;
  /** The account that made the change: a queue entry is only ever sent under its author's name. */
  identifiant: string;
  /**
   * The author's seal: an HMAC of the entry under a key only that account's sign-in gives (see
   * `cleFileAttente`). Anyone may write local storage; only the author's session can seal an entry.
   */
  preuve?: string;
}

/** Session storage key of the queue's sealing key: it lives and dies with the session's token. */
export const CLE_SCEAU_FILE = "vantro-wifi-queue-key";

/**
 * The sealing key of an account's queued changes, from its PIN digest: the same at every sign-in of that
 * account on any phone, and out of reach of whoever does not know its PIN.
 */
export function cleFileAttente(identifiant: string, empreintePin: string): string {
  return sha256HexSync(`vantro-file-attente|${identifiant}|${empreintePin}`);
}

function sceau(cle: string, e: ChangementFile): string {
  const { preuve: _, ...sansPreuve } = e;
  return bytesToHex(hmac(sha256, utf8ToBytes(cle), utf8ToBytes(JSON.stringify(sansPreuve))));
}

export function scellerChangement(e: ChangementFile, cle: string): ChangementFile {
  return { ...e, preuve: sceau(cle, e) };
}

/** Whether the entry was sealed by the session holding `cle`. */
export function estScelle(e: ChangementFile, cle: string): boolean {
  return cle !== "" && typeof e.preuve === "string" && e.preuve === sceau(cle, e);
}

export type TablesWifi = Record<string, FicheWifi[]>;

export const MESSAGE_STOCKAGE_PLEIN =
  "Stockage local du navigateur plein ou inaccessible : l'opération reste en attente dans cet onglet ; ne le fermez pas avant la synchronisation.";

function estEntree(v: unknown): v is ChangementFile {
  if (v === null || typeof v !== "object") return false;
  const e = v as Record<string, unknown>;
  return (
    typeof e.op_uuid === "string" &&
    (e.type === "upsert" || e.type === "delete") &&
    typeof e.table === "string"
  );
}

/** An absent, unreadable or non-array value reads as an empty queue; malformed entries are skipped. */
export function lireFile(stockage: Storage | null = stockageLocal()): ChangementFile[] {
  try {
    const valeur: unknown = JSON.parse(stockage?.getItem(CLE_FILE) ?? "[]");
    if (!Array.isArray(valeur)) return [];
    return valeur.filter(estEntree).map((e) => ({ ...e, identifiant: String(e.identifiant ?? "") }));
  } catch {
    return [];
  }
}

/** Answers false when the queue could not be stored (storage full or refused). */
export function ecrireFile(
  file: readonly ChangementFile[],
  stockage: Storage | null = stockageLocal(),
): boolean {
  try {
    if (!stockage) return false;
    if (file.length === 0) stockage.removeItem(CLE_FILE);
    else stockage.setItem(CLE_FILE, JSON.stringify(file));
    return true;
  } catch {
    return false;
  }
}

function stockageLocal(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** An entry with the same `op_uuid` is replaced; the change goes to the end. */
export function ajouterALaFile(
  file: readonly ChangementFile[],
  changement: ChangementFile,
): ChangementFile[] {
  return [...file.filter((e) => e.op_uuid !== changement.op_uuid), changement];
}

/** A change as the screens make it: the one change type of the data access. */
export type MutationDemandee = Changement;

/** The queued form of a change made by `identifiant`, members in their fixed order. */
export function versChangement(
  m: MutationDemandee,
  identifiant: string,
  maintenant: string,
  nouvelUuid: () => string,
): ChangementFile {
  const opRecord = m.record && typeof m.record.op_uuid === "string" ? m.record.op_uuid : "";
  const changement: ChangementFile = {
    op_uuid: opRecord || nouvelUuid(),
    type: m.type === "delete" ? "delete" : "upsert",
    table: m.table,
    cree_le: maintenant,
    identifiant,
  };
  const ordonne: Record<string, unknown> = {
    op_uuid: changement.op_uuid,
    type: changement.type,
    table: m.table,
  };
  if (m.record !== undefined) ordonne.record = m.record;
  if (m.id !== undefined) ordonne.id = m.id;
  if (m.base_version !== undefined) ordonne.base_version = m.base_version;
  ordonne.cree_le = maintenant;
  ordonne.identifiant = identifiant;
  return ordonne as unknown as ChangementFile;
}

/** Applies one change to a table map in place. */
function appliquer(tables: TablesWifi, e: ChangementFile): void {
  const liste = tables[e.table];
  if (!liste) return;
  if (e.type === "delete") {
    tables[e.table] = liste.filter((f) => f.id !== e.id);
    return;
  }
  if (!e.record) return;
  const i = liste.findIndex((f) => f.id === e.record?.id);
  const module = moduleParTable(e.table);
  // As the main device will save it: merged over the record it replaces, computed fields recomputed, so a
  // receipt paid offline reads "Payé" with nothing left before the next sync.
  const fiche = module ? appliquerCalculs(module, { ...(i >= 0 ? liste[i] : {}), ...e.record }) : e.record;
  if (i >= 0) liste[i] = fiche;
  else liste.unshift(fiche);
}

/**
 * For each module of the catalogue, a copy of the snapshot's list (empty when absent), then every queued
 * change in queue order: an upsert replaces the record with its id or is put first, a delete removes it.
 */
export function superposerFile(tablesSnapshot: unknown, file: readonly ChangementFile[]): TablesWifi {
  const source =
    tablesSnapshot !== null && typeof tablesSnapshot === "object"
      ? (tablesSnapshot as Record<string, unknown>)
      : {};
  const tables: TablesWifi = {};
  for (const m of catalogue) {
    const liste = source[m.table];
    // Read as text where a value is not one: the screens then never throw on what the server holds.
    tables[m.table] = Array.isArray(liste) ? (fichesLisibles(liste) as FicheWifi[]) : [];
  }
  for (const e of file) appliquer(tables, e);
  return tables;
}

/** Removes the entries that were sent, compared whole: an entry re-queued meanwhile stays. */
export function retirerEnvoyes(
  file: readonly ChangementFile[],
  envoyes: readonly ChangementFile[],
): ChangementFile[] {
  const textes = new Set(envoyes.map((e) => JSON.stringify(e)));
  return file.filter((e) => !textes.has(JSON.stringify(e)));
}
