// The snapshot that the main device publishes to its LAN server: profile, accounts, invitations, the
// records of the five modules (training records left out) and the tombstones, read in one transaction.
import { catalogue, CLE_TOMBSTONES, ouvrirBase, STORE_COMPTES, STORE_META, STORE_PARAMETRES } from "../core";
import { IDENTIFIANT_APPLICATION } from "../core/base";
import { fusionnerStructure, type Structure } from "../protection/structure";
import type { Compte } from "./comptes";
import { CLE_INVITATIONS, invitationsPourInstantane, type Invitation } from "./invitations";

export const NOM_APP = "VANTRO Logivo Pro";
export const VERSION_APP = "1.0.1";

export interface Instantane {
  app_nom: string;
  app_version: string;
  identifiant_paquet: string;
  structure: Structure;
  comptes: Compte[];
  invitations: Invitation[];
  tables: Record<string, Record<string, unknown>[]>;
  tombstones: unknown[];
}

/** `structureEnMemoire` and `invitationsEnMemoire` stand in when nothing is stored yet. */
export async function construireInstantane(
  structureEnMemoire: Structure,
  invitationsEnMemoire: readonly Invitation[],
): Promise<Instantane> {
  const db = await ouvrirBase();
  const tables = catalogue.map((m) => m.table);
  const tx = db.transaction([STORE_PARAMETRES, STORE_COMPTES, STORE_META, ...tables], "readonly");
  const [structure, comptes, invitations, tombstones, ...fiches] = await Promise.all([
    tx.objectStore(STORE_PARAMETRES).get("structure") as Promise<{ valeur?: unknown } | undefined>,
    tx.objectStore(STORE_COMPTES).getAll() as Promise<Compte[]>,
    tx.objectStore(STORE_META).get(CLE_INVITATIONS) as Promise<{ valeur?: unknown } | undefined>,
    tx.objectStore(STORE_META).get(CLE_TOMBSTONES) as Promise<{ valeur?: unknown } | undefined>,
    ...tables.map((t) => tx.objectStore(t).getAll() as Promise<Record<string, unknown>[]>),
  ]);
  await tx.done;
  const contenu: Instantane["tables"] = {};
  tables.forEach((t, i) => {
    contenu[t] = fiches[i].filter((f) => f.est_formation !== true);
  });
  return {
    app_nom: NOM_APP,
    app_version: VERSION_APP,
    identifiant_paquet: IDENTIFIANT_APPLICATION,
    structure: structure ? fusionnerStructure(structure.valeur) : structureEnMemoire,
    comptes,
    invitations: invitationsPourInstantane(
      Array.isArray(invitations?.valeur) ? (invitations.valeur as Invitation[]) : invitationsEnMemoire,
    ),
    tables: contenu,
    tombstones: Array.isArray(tombstones?.valeur) ? tombstones.valeur : [],
  };
}
