// Attachments: documents and photos kept with any record, apart from the records themselves.
export { installerPieces } from "./extension";
export {
  TAILLE_MAX_PIECE,
  texteTaille,
  typeParOctets,
  verifierFichier,
  verifierTaille,
  type TypePiece,
} from "./controle";
export { preparerPiece, tailleReduite, outilImageNavigateur, type OutilImage } from "./reduction";
export {
  ACTION_AJOUT,
  ACTION_SUPPRESSION,
  ajouterPiece,
  ecrirePieceDans,
  empreinteOctets,
  espacePieces,
  listerPieces,
  lireOctetsPiece,
  supprimerPiece,
  toutesLesPieces,
  type EspacePieces,
  type PieceJointe,
} from "./stockage";
export { ajouterFichier, verifierFichierChoisi, type FichierChoisi } from "./operations";
export { demanderConservation, type EtatConservation } from "./conservation";
export { declarerSourceCollaborateur, sourceLocale, type SourcePieces, type Issue } from "./source";
export {
  creerSourceWifi,
  fournirPiecesDemandees,
  hotePiecesBureau,
  publierPieces,
  recevoirPieces,
  type HotePieces,
  type HotePiecesPubliees,
} from "./wifi";
