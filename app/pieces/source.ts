// Where a sheet's attachments come from and go to: this device's store, or (in a collaborator's browser)
// the main device through the LAN server. The section holds a `SourcePieces` and never asks which.
import type { FichierChoisi } from "./operations";
import { ajouterFichier } from "./operations";
import { listerPieces, lireOctetsPiece, renommerPiece, supprimerPiece, type PieceJointe } from "./stockage";

export type Issue = { ok: true; message: string } | { ok: false; message: string };

export interface SourcePieces {
  /** Images are shown as thumbnails (their bytes read at once); a remote source reads only on opening. */
  readonly vignettes: boolean;
  /** Rename and delete are offered (the main device decides for its own files). */
  readonly gestion: boolean;
  lister(table: string, ficheId: string): Promise<PieceJointe[]>;
  lire(piece: PieceJointe): Promise<Uint8Array | undefined>;
  ajouter(f: FichierChoisi, table: string, ficheId: string, utilisateur: string): Promise<Issue>;
  renommer(piece: PieceJointe, nom: string, utilisateur: string): Promise<Issue>;
  supprimer(piece: PieceJointe, utilisateur: string): Promise<Issue>;
}

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export const sourceLocale: SourcePieces = {
  vignettes: true,
  gestion: true,
  lister: listerPieces,
  lire: (p) => lireOctetsPiece(p.id),
  ajouter: (f, table, ficheId, utilisateur) => ajouterFichier(f, { table, ficheId, utilisateur }),
  async renommer(piece, nom, utilisateur) {
    try {
      await renommerPiece(piece.id, nom, utilisateur);
      return { ok: true, message: `Pièce jointe renommée en « ${nom} ».` };
    } catch (e) {
      return { ok: false, message: `Renommage impossible : ${texteErreur(e)}` };
    }
  },
  async supprimer(piece, utilisateur) {
    try {
      await supprimerPiece(piece.id, utilisateur);
      return { ok: true, message: `Pièce jointe « ${piece.nom} » supprimée.` };
    } catch (e) {
      return { ok: false, message: `Suppression impossible : ${texteErreur(e)}` };
    }
  },
};

let sourceCollaborateur: SourcePieces | null = null;

/** The collaborator client declares how its browser reaches the main device's attachments. */
export function declarerSourceCollaborateur(source: SourcePieces | null): void {
  sourceCollaborateur = source;
}

/** This device's store, except in a collaborator's browser outside training mode. */
export function sourcePour(collaborateur: boolean): SourcePieces | null {
  return collaborateur ? sourceCollaborateur : sourceLocale;
}
