// Attachments on this device: what is known of each file in one store, its bytes in another, both written
// in the same transaction as the journal entry that names the file's SHA-256. Records never hold them,
// so reading a module's list reads no attachment at all.
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";
import {
  ACTION_SUPPRESSION_PIECE,
  detailsPiece,
  enUneTransaction,
  journaliserDans,
  nouvelUuid,
  ouvrirBase,
  retirerPieceDans,
  STORE_CONTENUS_PIECES,
  STORE_JOURNAL,
  STORE_PIECES,
  type TransactionEcriture,
} from "../core";
import type { TypePiece } from "./controle";

export interface PieceJointe {
  id: string;
  /** "{store}:{record id}", the index the sheet reads by. */
  cible: string;
  table: string;
  fiche_id: string;
  nom: string;
  type: TypePiece;
  /** Bytes, after any reduction. */
  taille: number;
  sha256: string;
  /** ISO 8601 UTC. */
  ajoute_le: string;
  ajoute_par: string;
}

interface ContenuPiece {
  id: string;
  octets: ArrayBuffer;
}

export const ACTION_AJOUT = "AJOUT_PIECE_JOINTE";
export const ACTION_SUPPRESSION = ACTION_SUPPRESSION_PIECE;
export const ACTION_RENOMMAGE = "RENOMMAGE_PIECE_JOINTE";

export const cibleDe = (table: string, ficheId: string) => `${table}:${ficheId}`;

/** SHA-256 of the bytes, by the platform when it can (outside any transaction), else in the page. */
export async function empreinteOctets(octets: Uint8Array): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle) {
    try {
      return bytesToHex(new Uint8Array(await subtle.digest("SHA-256", octets as Uint8Array<ArrayBuffer>)));
    } catch {
      // An insecure page has no digest: the page's own one gives the same result.
    }
  }
  return bytesToHex(sha256(octets));
}

function tampon(octets: Uint8Array): ArrayBuffer {
  return octets.byteOffset === 0 && octets.byteLength === octets.buffer.byteLength
    ? (octets.buffer as ArrayBuffer)
    : (octets.slice().buffer as ArrayBuffer);
}

const details = detailsPiece;

/** Writes one attachment and its journal entry inside the caller's transaction (stores: both + journal). */
export async function ecrirePieceDans(
  tx: TransactionEcriture,
  piece: PieceJointe,
  octets: Uint8Array,
  utilisateur: string,
): Promise<void> {
  await tx.objectStore(STORE_PIECES).put(piece);
  await tx
    .objectStore(STORE_CONTENUS_PIECES)
    .put({ id: piece.id, octets: tampon(octets) } satisfies ContenuPiece);
  await journaliserDans(tx, utilisateur, ACTION_AJOUT, piece.cible, details(piece));
}

export interface NouvellePiece {
  /** Kept from where it came from (a collaborator's photo keeps the server's id); new otherwise. */
  id?: string;
  table: string;
  ficheId: string;
  nom: string;
  type: TypePiece;
  octets: Uint8Array;
  utilisateur: string;
  /** Who added it when it is not the signed-in account (a collaborator's photo pulled from the server). */
  ajoutePar?: string;
  ajouteLe?: string;
}

/** Stores an attachment already checked (preparerPiece); the digest is computed here, from what is stored. */
export async function ajouterPiece(n: NouvellePiece): Promise<PieceJointe> {
  const piece: PieceJointe = {
    id: n.id ?? nouvelUuid(),
    cible: cibleDe(n.table, n.ficheId),
    table: n.table,
    fiche_id: n.ficheId,
    nom: n.nom,
    type: n.type,
    taille: n.octets.length,
    sha256: await empreinteOctets(n.octets),
    ajoute_le: n.ajouteLe ?? new Date().toISOString(),
    ajoute_par: n.ajoutePar ?? n.utilisateur,
  };
  await enUneTransaction([STORE_PIECES, STORE_CONTENUS_PIECES, STORE_JOURNAL], (tx) =>
    ecrirePieceDans(tx, piece, n.octets, n.utilisateur),
  );
  return piece;
}

/** One record's attachments, oldest first. */
export async function listerPieces(table: string, ficheId: string): Promise<PieceJointe[]> {
  const db = await ouvrirBase();
  const pieces = (await db.getAllFromIndex(STORE_PIECES, "cible", cibleDe(table, ficheId))) as PieceJointe[];
  // Files added in the same millisecond (several chosen at once) fall back to their names' order.
  return pieces.sort((a, b) =>
    a.ajoute_le !== b.ajoute_le ? (a.ajoute_le < b.ajoute_le ? -1 : 1) : a.nom.localeCompare(b.nom, "fr"),
  );
}

/** Every attachment's description (no bytes). */
export async function toutesLesPieces(): Promise<PieceJointe[]> {
  return (await (await ouvrirBase()).getAll(STORE_PIECES)) as PieceJointe[];
}

export async function lireOctetsPiece(id: string): Promise<Uint8Array | undefined> {
  const c = (await (await ouvrirBase()).get(STORE_CONTENUS_PIECES, id)) as ContenuPiece | undefined;
  return c ? new Uint8Array(c.octets) : undefined;
}

export async function renommerPiece(id: string, nom: string, utilisateur: string): Promise<PieceJointe> {
  return enUneTransaction([STORE_PIECES, STORE_JOURNAL], async (tx) => {
    const avant = (await tx.objectStore(STORE_PIECES).get(id)) as PieceJointe | undefined;
    if (!avant) throw new Error("Cette pièce jointe n'existe plus.");
    const piece = { ...avant, nom };
    await tx.objectStore(STORE_PIECES).put(piece);
    await journaliserDans(
      tx,
      utilisateur,
      ACTION_RENOMMAGE,
      piece.cible,
      `${details(piece)};ancien_nom=${avant.nom}`,
    );
    return piece;
  });
}

/** Removes one attachment and its bytes; the journal keeps its name and SHA-256. */
export async function supprimerPiece(id: string, utilisateur: string): Promise<void> {
  await enUneTransaction([STORE_PIECES, STORE_CONTENUS_PIECES, STORE_JOURNAL], async (tx) => {
    const piece = (await tx.objectStore(STORE_PIECES).get(id)) as PieceJointe | undefined;
    if (!piece) return;
    await retirerPieceDans(tx, piece, utilisateur);
  });
}

export interface EspacePieces {
  nombre: number;
  octets: number;
}

/** Space the attachments take, summed from their descriptions (their bytes are not read). */
export async function espacePieces(): Promise<EspacePieces> {
  const db = await ouvrirBase();
  let nombre = 0;
  let octets = 0;
  let curseur = await db.transaction(STORE_PIECES).store.openCursor();
  while (curseur) {
    nombre++;
    octets += Number((curseur.value as PieceJointe).taille) || 0;
    curseur = await curseur.continue();
  }
  return { nombre, octets };
}
