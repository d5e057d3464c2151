// The snapshot that the main device publishes to its LAN server: profile, accounts, invitations, the
// records of the five modules (training records left out) and the tombstones, read in one transaction.
import {
  catalogue,
  CLE_TOMBSTONES,
  ficheLisible,
  ouvrirBase,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_META,
  STORE_PARAMETRES,
} from "../core";
import { IDENTIFIANT_APPLICATION } from "../core/base";
import type { Tombstone } from "../core/types";
import { fusionnerStructure, type Structure } from "../core/structure";
import type { Compte } from "../comptes/compte";
import { CLE_INVITATIONS, invitationsPourInstantane, type Invitation } from "./invitations";
import { reglesAcces, type ReglesAcces } from "./reglesAcces";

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
  /** What the server lets each account read and change of the tables. */
  regles_acces: ReglesAcces;
}

/** `structureEnMemoire` and `invitationsEnMemoire` stand in when nothing is stored yet. */
export async function construireInstantane(
  structureEnMemoire: Structure,
  invitationsEnMemoire: readonly Invitation[],
): Promise<Instantane> {
  return JSON.parse(
    await new FabriqueInstantane().texte(structureEnMemoire, invitationsEnMemoire),
  ) as Instantane;
}

/** A record as published: a value stored before the doors were checked goes out as its text. */
const texteFiche = (f: Record<string, unknown>) => JSON.stringify(ficheLisible(f));

// Journal actions that never touch a module store; any action not listed here, or unknown, rereads them all.
const SANS_FICHES = new Set([
  "AJOUT_COLLABORATEUR",
  "ARRET_WIFI_LOCAL",
  "DEMARRAGE_WIFI_LOCAL",
  "INVITATION_VALIDEE",
  "REVOCATION_COLLAB",
  "REACTIVATION_COLLAB",
  "REVOCATION_APPAREIL_WIFI",
  "MAJ_PARAMETRES",
  "PERIMETRE_COLLAB",
  "INITIALISATION",
]);

interface Travail {
  /** Stores to read whole. */
  entieres: Set<string>;
  /** Records written since the last build, per store. */
  fiches: Map<string, Set<string>>;
  /** Stores with deletions: their tombstones take records out. */
  suppressions: Set<string>;
}

/**
 * Builds the snapshot text and keeps each record's text between builds: only the records that the journal
 * shows as written since the last build are read and serialised again. Reading and serialising 10 000
 * records is most of an exchange's cost, and an exchange usually changes a few.
 */
export class FabriqueInstantane {
  private parties = new Map<string, Map<string, string>>();
  private depuis: string | null = null;
  /** Ids of the entries at the instant `depuis`, already taken into account. */
  private vus = new Set<string>();

  /** Forgets every record: the next build reads every store (after a write the journal does not show). */
  invalider(): void {
    this.parties.clear();
    this.depuis = null;
    this.vus.clear();
  }

  private async travail(tables: string[]): Promise<Travail> {
    const tout: Travail = { entieres: new Set(tables), fiches: new Map(), suppressions: new Set() };
    if (this.depuis === null || this.parties.size !== tables.length) return tout;
    const db = await ouvrirBase();
    const entrees = (await db.getAllFromIndex(
      STORE_JOURNAL,
      "horodatage",
      IDBKeyRange.lowerBound(this.depuis),
    )) as { id: string; horodatage: string; action: string; cible: string }[];
    const t: Travail = { entieres: new Set(), fiches: new Map(), suppressions: new Set() };
    for (const e of entrees) {
      if (SANS_FICHES.has(e.action) || (e.horodatage === this.depuis && this.vus.has(e.id))) continue;
      const cible = String(e.cible);
      const sep = cible.indexOf(":");
      if ((e.action === "CREATION" || e.action === "MODIFICATION") && sep > 0) {
        const table = cible.slice(0, sep);
        if (!tables.includes(table)) return tout;
        const ids = t.fiches.get(table) ?? new Set<string>();
        ids.add(cible.slice(sep + 1));
        t.fiches.set(table, ids);
      } else if (e.action === "SUPPRESSION_GROUPEE" && tables.includes(cible)) {
        t.suppressions.add(cible);
      } else {
        return tout;
      }
    }
    return t;
  }

  async texte(structureEnMemoire: Structure, invitationsEnMemoire: readonly Invitation[]): Promise<string> {
    const tables = catalogue.map((m) => m.table);
    const db = await ouvrirBase();
    // The journal's last instant before reading: an entry written meanwhile is taken into account next time.
    const index = db.transaction(STORE_JOURNAL).store.index("horodatage");
    const dernier = await index.openKeyCursor(null, "prev");
    const auDernier = dernier ? await index.getAllKeys(IDBKeyRange.only(dernier.key)) : [];
    const travail = await this.travail(tables);
    const entieres = [...travail.entieres];
    const unes = [...travail.fiches].flatMap(([table, ids]) => [...ids].map((id) => [table, id] as const));
    const tx = db.transaction([STORE_PARAMETRES, STORE_COMPTES, STORE_META, ...tables], "readonly");
    const [structure, comptes, invitations, tombstones, lues, entieresLues] = await Promise.all([
      tx.objectStore(STORE_PARAMETRES).get("structure") as Promise<{ valeur?: unknown } | undefined>,
      tx.objectStore(STORE_COMPTES).getAll() as Promise<Compte[]>,
      tx.objectStore(STORE_META).get(CLE_INVITATIONS) as Promise<{ valeur?: unknown } | undefined>,
      tx.objectStore(STORE_META).get(CLE_TOMBSTONES) as Promise<{ valeur?: unknown } | undefined>,
      Promise.all(
        unes.map(([t, id]) => tx.objectStore(t).get(id) as Promise<Record<string, unknown> | undefined>),
      ),
      Promise.all(entieres.map((t) => tx.objectStore(t).getAll() as Promise<Record<string, unknown>[]>)),
    ]);
    await tx.done;
    const listeTombstones = Array.isArray(tombstones?.valeur) ? (tombstones.valeur as Tombstone[]) : [];

    entieres.forEach((t, i) => {
      const partie = new Map<string, string>();
      for (const f of entieresLues[i]) if (f.est_formation !== true) partie.set(String(f.id), texteFiche(f));
      this.parties.set(t, partie);
    });
    for (const tb of listeTombstones) {
      if (travail.suppressions.has(tb.table)) this.parties.get(tb.table)?.delete(String(tb.id));
    }
    unes.forEach(([t, id], i) => {
      const f = lues[i];
      const partie = this.parties.get(t);
      if (f && f.est_formation !== true) partie?.set(id, texteFiche(f));
      else partie?.delete(id);
    });
    this.depuis = dernier ? String(dernier.key) : "";
    this.vus = new Set(auDernier.map(String));

    const reste: Omit<Instantane, "tables"> = {
      app_nom: NOM_APP,
      app_version: VERSION_APP,
      identifiant_paquet: IDENTIFIANT_APPLICATION,
      structure: structure ? fusionnerStructure(structure.valeur) : structureEnMemoire,
      comptes,
      invitations: invitationsPourInstantane(
        Array.isArray(invitations?.valeur) ? (invitations.valeur as Invitation[]) : invitationsEnMemoire,
      ),
      tombstones: listeTombstones,
      regles_acces: reglesAcces(),
    };
    const parties = tables
      .map((t) => `${JSON.stringify(t)}:[${[...(this.parties.get(t)?.values() ?? [])].join(",")}]`)
      .join(",");
    return `${JSON.stringify(reste).slice(0, -1)},"tables":{${parties}}}`;
  }
}
