// A record's attachments live in their own stores, so whatever deletes records must take their files with
// them in the same transaction: a deleted lease leaves no title deed behind, and the journal keeps each
// file's name and SHA-256 as when it is removed from the sheet.
import { STORE_CONTENUS_PIECES, STORE_PIECES, type TransactionEcriture } from "./base";
import { journaliserDans } from "./journal";

export const ACTION_SUPPRESSION_PIECE = "SUPPRESSION_PIECE_JOINTE";

/** The stores a deletion of records writes besides the records' own. */
export const STORES_PIECES = [STORE_PIECES, STORE_CONTENUS_PIECES];

export interface DescriptionPiece {
  id: string;
  cible: string;
  nom: string;
  sha256: string;
  taille: number;
}

export const detailsPiece = (p: DescriptionPiece) => `nom=${p.nom};sha256=${p.sha256};taille=${p.taille}`;

/** Removes one attachment (description and bytes) and journals it, inside the caller's transaction. */
export async function retirerPieceDans(
  tx: TransactionEcriture,
  piece: DescriptionPiece,
  utilisateur: string,
): Promise<void> {
  await tx.objectStore(STORE_PIECES).delete(piece.id);
  await tx.objectStore(STORE_CONTENUS_PIECES).delete(piece.id);
  await journaliserDans(tx, utilisateur, ACTION_SUPPRESSION_PIECE, piece.cible, detailsPiece(piece));
}

/** Removes the attachments of the given records of one store; returns how many went. */
export async function supprimerPiecesDesFichesDans(
  tx: TransactionEcriture,
  table: string,
  ids: readonly unknown[],
  utilisateur: string,
): Promise<number> {
  const index = tx.objectStore(STORE_PIECES).index("cible");
  let n = 0;
  for (const id of ids) {
    const pieces = (await index.getAll(`${table}:${String(id)}`)) as DescriptionPiece[];
    for (const p of pieces) {
      await retirerPieceDans(tx, p, utilisateur);
      n++;
    }
  }
  return n;
}

/**
 * Removes the attachments whose record is no longer in its store (after a restore that replaced the store
 * with an older content); returns how many went.
 */
export async function supprimerPiecesOrphelinesDans(
  tx: TransactionEcriture,
  tables: ReadonlySet<string>,
  utilisateur: string,
): Promise<number> {
  const pieces = (await tx.objectStore(STORE_PIECES).getAll()) as (DescriptionPiece & {
    table: string;
    fiche_id: string;
  })[];
  // Keys as text: the attachment names its record by text, whatever the type of the record's key.
  const cles = new Map<string, Set<string>>();
  let n = 0;
  for (const p of pieces) {
    if (!tables.has(p.table)) continue;
    let presentes = cles.get(p.table);
    if (!presentes) {
      presentes = new Set((await tx.objectStore(p.table).getAllKeys()).map(String));
      cles.set(p.table, presentes);
    }
    if (presentes.has(String(p.fiche_id))) continue;
    await retirerPieceDans(tx, p, utilisateur);
    n++;
  }
  return n;
}
