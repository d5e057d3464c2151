// The one way screens read and change records. Three implementations answer it: the owner's store, the
// training records of this device, and a collaborator's snapshot of the main device with its queue. A
// screen holds a `Depot` and never asks which one it is given.
import { compteurParCle, ecouterModules, supprimerFiches, type DemandeJournal, type Fiche } from "../core";
import type { EnvoiChangement } from "./changements";
import { avantEcriture, lireStoreConnu, suivreEcriture } from "./donnees";
import {
  cheminEnregistrement,
  cheminEnregistrementLot,
  type ResultatEnregistrement,
  type ResultatLot,
} from "./enregistrement";

export type ModeDepot = "proprietaire" | "formation" | "collaborateur";

export interface DemandeEcriture {
  table: string;
  valeurs: Record<string, unknown>;
  /** The version the edited record had when the form opened; absent when creating. */
  versionBase?: number;
  utilisateur: string;
}

export interface DemandeEcritureLot {
  table: string;
  lignes: readonly Record<string, unknown>[];
  utilisateur: string;
  /** Entries journaled with the batch, after the records' own (the owner's store only). */
  journal?: readonly DemandeJournal[];
}

export type ResultatSuppression = { ok: true } | { ok: false; message: string };

export interface Depot {
  readonly mode: ModeDepot;
  /** The records of one module store that this mode shows (training ones in training mode only). */
  lire(table: string): Promise<Fiche[]>;
  /** Saves one record, with its journal entry, or sends it to the main device. */
  enregistrer(demande: DemandeEcriture): Promise<ResultatEnregistrement>;
  /** Saves many records of one store: here all or none; sent to the main device one by one. */
  enregistrerLot(demande: DemandeEcritureLot): Promise<ResultatLot>;
  /** Deletes records for good; stops at the first refusal, whose sentence it returns. */
  supprimer(table: string, ids: string[], utilisateur: string): Promise<ResultatSuppression>;
  /** Calls back when the records changed from outside the screen; returns the way to stop listening. */
  ecouter(rappel: () => void): () => void;
}

type Rappels = Set<() => void>;

function ecouteurs(rappels: Rappels) {
  return (rappel: () => void) => {
    rappels.add(rappel);
    return () => void rappels.delete(rappel);
  };
}

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** How long a change made from outside the screens waits, so that a run of them makes one read. */
export const ATTENTE_CHANGEMENT_EXTERIEUR_MS = 100;

// Module stores this device's depots are writing: the screen that writes reads again after its write,
// which then shows whatever else changed meanwhile.
const ecrituresDuDepot = compteurParCle();

async function parLeDepot<T>(table: string, ecrire: () => Promise<T>): Promise<T> {
  ecrituresDuDepot.prendre([table]);
  try {
    return await ecrire();
  } finally {
    ecrituresDuDepot.rendre([table]);
  }
}

/**
 * The records of this device changed from outside the screens: a collaborator's change applied by the
 * local-network exchange, another window of the base, a batch of receipts prepared. Calls back once for a
 * run of such changes.
 */
function ecouterExterieur(rappel: () => void): () => void {
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const arreter = ecouterModules((stores) => {
    if (stores.every((s) => ecrituresDuDepot.tient(s)) || minuterie !== undefined) return;
    minuterie = setTimeout(() => {
      minuterie = undefined;
      rappel();
    }, ATTENTE_CHANGEMENT_EXTERIEUR_MS);
  });
  return () => {
    arreter();
    clearTimeout(minuterie);
  };
}

function depotLocal(formation: boolean): Depot {
  return {
    mode: formation ? "formation" : "proprietaire",
    lire: async (table) =>
      (await lireStoreConnu(table)).filter((f) => Boolean(f.est_formation) === formation),
    enregistrer: (d) =>
      parLeDepot(d.table, async () => {
        const avant = avantEcriture(d.table);
        const r = await cheminEnregistrement({ ...d, modeFormation: formation });
        if (r.ok) suivreEcriture(avant, [r.fiche]);
        return r;
      }),
    enregistrerLot: (d) =>
      parLeDepot(d.table, async () => {
        const avant = avantEcriture(d.table);
        const r = await cheminEnregistrementLot({ ...d, modeFormation: formation });
        if (r.ok) suivreEcriture(avant, r.fiches);
        return r;
      }),
    supprimer: (table, ids, utilisateur) =>
      parLeDepot(table, async () => {
        try {
          const avant = avantEcriture(table);
          await supprimerFiches(table, ids, utilisateur);
          suivreEcriture(avant, [], ids);
          return { ok: true };
        } catch (e) {
          return { ok: false, message: `Suppression impossible : ${texteErreur(e)}` };
        }
      }),
    ecouter: ecouterExterieur,
  };
}

/** The owner's records on this device. */
export const depotProprietaire: Depot = depotLocal(false);

/** The training records of this device (in training mode, a collaborator's browser trains locally too). */
export const depotFormation: Depot = depotLocal(true);

export type TablesInstantane = Record<string, Record<string, unknown>[]>;

export interface DepotCollaborateur extends Depot {
  /** The snapshot changed (a pull, a queued change shown over it): listeners read again. */
  publier(tables: TablesInstantane | null | undefined): void;
}

/**
 * A collaborator's browser: reads the snapshot of the main device's tables (newest one at the time of the
 * read, so a read started before a pull still sees it), writes through `envoyer`.
 */
export function creerDepotCollaborateur(
  envoyer: EnvoiChangement | undefined,
  tables: TablesInstantane | null | undefined = {},
): DepotCollaborateur {
  let courantes: TablesInstantane = tables ?? {};
  const rappels: Rappels = new Set();
  return {
    mode: "collaborateur",
    lire: async (table) => ((courantes[table] ?? []) as Fiche[]).filter((f) => f.est_formation !== true),
    enregistrer: (d) => cheminEnregistrement({ ...d, modeFormation: false, onMutationExterne: envoyer }),
    enregistrerLot: (d) =>
      cheminEnregistrementLot({ ...d, journal: undefined, modeFormation: false, onMutationExterne: envoyer }),
    async supprimer(table, ids, utilisateur) {
      if (!envoyer) return depotProprietaire.supprimer(table, ids, utilisateur);
      for (const id of ids) {
        let r;
        try {
          r = await envoyer({ type: "delete", table, id });
        } catch (e) {
          r = { ok: false, message: `Suppression non appliquée : ${texteErreur(e)}` };
        }
        if (!(r.ok || r.offline))
          return { ok: false, message: r.message || "Suppression refusée par l'appareil maître." };
      }
      return { ok: true };
    },
    ecouter: ecouteurs(rappels),
    publier(suivantes) {
      const nouvelles = suivantes ?? {};
      if (nouvelles === courantes) return;
      courantes = nouvelles;
      for (const r of [...rappels]) r();
    },
  };
}

/** Training mode reads and writes this device's training records, whoever the device belongs to. */
export function depotDuMode(depot: Depot, modeFormation: boolean): Depot {
  return modeFormation ? depotFormation : depot;
}
