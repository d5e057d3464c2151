// One change type, from the collaborator's browser to the main device and into the owner's store: the
// screens send it, the offline queue keeps it, the LAN server carries it, the sharing loop applies it.

/** A record created or changed (`upsert`, with its base version), or a record deleted (`delete`). */
export interface Changement {
  type: string;
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number;
}

/** What the main device (or the offline queue) answers to a change. */
export interface ReponseChangement {
  ok: boolean;
  offline?: boolean;
  conflict?: boolean;
  record?: Record<string, unknown>;
  message?: string;
}

/** Sends one change to the main device. */
export type EnvoiChangement = (changement: Changement) => Promise<ReponseChangement>;

/** Names the module screen's props have used for the same two shapes. */
export type MutationExterne = Changement;
export type ReponseMutationExterne = ReponseChangement;
