// Reading and changing records: the one data-access interface and its three implementations, the one
// change type, the one save path, the counts, and the pending synchronisation conflicts.
export {
  creerDepotCollaborateur,
  depotDuMode,
  depotFormation,
  depotProprietaire,
  type DemandeEcriture,
  type DemandeEcritureLot,
  type Depot,
  type DepotCollaborateur,
  type ModeDepot,
  type ResultatSuppression,
  type TablesInstantane,
} from "./depot";
export {
  autonome,
  compteDeSession,
  FournisseurSession,
  SessionDonnee,
  useDepot,
  useModeCollaborateur,
  useSession,
  type ProprietesAutonomes,
  type ProprietesSessionDonnee,
  type Session,
} from "./contexte";
export {
  cheminEnregistrement,
  cheminEnregistrementLot,
  type DemandeEnregistrement,
  type DemandeLot,
  type ResultatEnregistrement,
  type ResultatLot,
} from "./enregistrement";
export type {
  Changement,
  EnvoiChangement,
  MutationExterne,
  ReponseChangement,
  ReponseMutationExterne,
} from "./changements";
