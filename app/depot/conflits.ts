// Pending synchronisation conflicts, owned by the application and held in memory only. Any code may add to the
// list (package import, the collaborator client); the conflict dialog shows the first one and settles it
// through the resolver registered for its source.
import { useSyncExternalStore } from "react";

export type SourceConflit = "paquet" | "wifi";
export type ChoixConflit = "local" | "distant";

/** One record changed on two devices to the same version. */
export interface ConflitSync {
  table: string;
  id: string;
  local: Record<string, unknown>;
  distant: Record<string, unknown>;
  source: SourceConflit;
}

export interface ContexteResolution {
  /** Identifier of the signed-in account, for the journal. */
  utilisateur: string;
}

/**
 * Settles one conflict with the chosen side and answers the sentence to show. A failure throws with its
 * French message: the conflict then stays first in the list.
 */
export type ResolveurConflit = (
  conflit: ConflitSync,
  choix: ChoixConflit,
  contexte: ContexteResolution,
) => Promise<string>;

let conflits: readonly ConflitSync[] = [];
const abonnes = new Set<() => void>();
const resolveurs = new Map<SourceConflit, ResolveurConflit>();

function publier(liste: readonly ConflitSync[]): void {
  conflits = liste;
  for (const abonne of abonnes) abonne();
}

/** Appends conflicts at the end of the pending list. */
export function ajouterConflits(nouveaux: readonly ConflitSync[]): void {
  if (nouveaux.length === 0) return;
  publier([...conflits, ...nouveaux]);
}

export function lireConflits(): readonly ConflitSync[] {
  return conflits;
}

/** Removes one conflict (by identity); the others keep their order. */
export function retirerConflit(conflit: ConflitSync): void {
  const reste = conflits.filter((c) => c !== conflit);
  if (reste.length !== conflits.length) publier(reste);
}

/** "Reporter" and Back: the whole list goes, nothing is written. */
export function viderConflits(): void {
  if (conflits.length > 0) publier([]);
}

export function abonnerConflits(abonne: () => void): () => void {
  abonnes.add(abonne);
  return () => abonnes.delete(abonne);
}

/** The pending list, re-rendering the caller whenever it changes. */
export function useConflits(): readonly ConflitSync[] {
  return useSyncExternalStore(abonnerConflits, lireConflits, lireConflits);
}

/** Declares how conflicts of a source are settled; returns the undo (for tests and unmounts). */
export function enregistrerResolveur(source: SourceConflit, resolveur: ResolveurConflit): () => void {
  resolveurs.set(source, resolveur);
  return () => {
    if (resolveurs.get(source) === resolveur) resolveurs.delete(source);
  };
}

export function resolveurPour(source: SourceConflit): ResolveurConflit | undefined {
  return resolveurs.get(source);
}
