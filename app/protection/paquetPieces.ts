// Attachments in a sync package, when the user asks for them at export (they can be large). Each file goes
// as its description and its bytes in Base64; on import every file's bytes are checked (kind, size,
// SHA-256) before the database is opened, so a file altered on the way refuses the whole package.
import { estObjet, moduleParTable, STORE_PIECES, type TransactionEcriture } from "../core";
import { base64VersOctets, octetsVersBase64 } from "../documents";
import {
  ecrirePieceDans,
  empreinteOctets,
  lireOctetsPiece,
  TAILLE_MAX_PIECE,
  toutesLesPieces,
  typeParOctets,
  type PieceJointe,
} from "../pieces";

/** An attachment as a package carries it. */
export type PiecePaquet = PieceJointe & { contenu: string };

/** A checked attachment of a received package, its bytes decoded. */
export interface PieceRecue {
  piece: PieceJointe;
  octets: Uint8Array;
}

/** The attachments of the records a package carries, with their bytes. */
export async function piecesDuPaquet(
  tables: Record<string, readonly { id: unknown }[]>,
): Promise<PiecePaquet[]> {
  const cibles = new Set<string>();
  for (const [table, fiches] of Object.entries(tables))
    for (const f of fiches) cibles.add(`${table}:${String(f.id)}`);
  const pieces: PiecePaquet[] = [];
  for (const p of await toutesLesPieces()) {
    if (!cibles.has(p.cible)) continue;
    const octets = await lireOctetsPiece(p.id);
    if (!octets) throw new Error(`Pièce jointe « ${p.nom} » illisible dans la base locale.`);
    pieces.push({ ...p, contenu: octetsVersBase64(octets) });
  }
  return pieces;
}

const HEX64 = /^[0-9a-f]{64}$/;

/** A record's key as the attachment names it: text, whether the record's key is a text or a number. */
function cleTexte(cle: unknown): string | undefined {
  if (typeof cle === "string") return cle === "" ? undefined : cle;
  return typeof cle === "number" && Number.isFinite(cle) ? String(cle) : undefined;
}

/**
 * Whether the store holds the record the attachment names. A record received with a numeric key (from an
 * earlier version or another device) is stored under that number while the attachment names it as text.
 */
async function ficheExisteDans(tx: TransactionEcriture, table: string, ficheId: string): Promise<boolean> {
  const store = tx.objectStore(table);
  if ((await store.getKey(ficheId)) !== undefined) return true;
  const nombre = Number(ficheId);
  return String(nombre) === ficheId && (await store.getKey(nombre)) !== undefined;
}

/**
 * Every attachment of a received package, checked before anything is written; a refusal names the file.
 * Absent from older packages and from those exported without them: then none.
 */
export async function verifierPiecesRecues(brutes: unknown, invalide: string): Promise<PieceRecue[]> {
  if (brutes === undefined) return [];
  const refus = (detail: string) => new Error(`${invalide} ${detail}`);
  if (!Array.isArray(brutes)) throw refus("La liste des pièces jointes est illisible.");
  const recues: PieceRecue[] = [];
  const vues = new Set<string>();
  for (const p of brutes) {
    const bonne =
      estObjet(p) &&
      typeof p.id === "string" &&
      p.id !== "" &&
      !vues.has(p.id) &&
      typeof p.table === "string" &&
      moduleParTable(p.table) !== undefined &&
      cleTexte(p.fiche_id) !== undefined &&
      typeof p.nom === "string" &&
      p.nom.trim() !== "" &&
      typeof p.sha256 === "string" &&
      HEX64.test(p.sha256) &&
      typeof p.ajoute_le === "string" &&
      typeof p.contenu === "string";
    if (!bonne) throw refus("Une pièce jointe est mal décrite.");
    const nom = (p.nom as string).slice(0, 200);
    let octets: Uint8Array;
    try {
      octets = base64VersOctets(p.contenu as string);
    } catch {
      throw refus(`La pièce jointe « ${nom} » est illisible.`);
    }
    if (octets.length === 0 || octets.length > TAILLE_MAX_PIECE)
      throw refus(`La pièce jointe « ${nom} » dépasse 10 Mo ou est vide.`);
    const type = typeParOctets(octets);
    if (!type || type !== p.type) throw refus(`La pièce jointe « ${nom} » n'a pas le type annoncé.`);
    if ((await empreinteOctets(octets)) !== p.sha256)
      throw refus(`La pièce jointe « ${nom} » est altérée : son SHA-256 ne correspond pas.`);
    vues.add(p.id as string);
    const table = p.table as string;
    const ficheId = cleTexte(p.fiche_id) as string;
    recues.push({
      piece: {
        id: p.id as string,
        cible: `${table}:${ficheId}`,
        table,
        fiche_id: ficheId,
        nom,
        type,
        taille: octets.length,
        sha256: p.sha256 as string,
        ajoute_le: p.ajoute_le as string,
        ajoute_par: typeof p.ajoute_par === "string" ? p.ajoute_par : "",
      },
      octets,
    });
  }
  return recues;
}

/**
 * Stores, inside the import's transaction, the received attachments this device lacks whose record it
 * holds once the package is applied (a record deleted here keeps no file of it); returns how many.
 */
export async function ecrirePiecesRecuesDans(
  tx: TransactionEcriture,
  recues: readonly PieceRecue[],
  utilisateur: string,
): Promise<number> {
  let n = 0;
  for (const { piece, octets } of recues) {
    if ((await tx.objectStore(STORE_PIECES).getKey(piece.id)) !== undefined) continue;
    if (!(await ficheExisteDans(tx, piece.table, piece.fiche_id))) continue;
    await ecrirePieceDans(tx, piece, octets, utilisateur);
    n++;
  }
  return n;
}
