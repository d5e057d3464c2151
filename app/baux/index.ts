// Tenants, leases and lots: each lease's account, dated payments, the month's receipts from the leases, the
// statement and the cash the team holds.
export {
  STATUT_CAUTION,
  estCaution,
  estPaiementLoyer,
  estRemboursementLoyer,
  quittanceComptee,
  totalQuittance,
  indexerComptes,
  compteDuBail,
  quittancesAvecPaiements,
  retardsParBail,
  cleAujourdhui,
  lirePaiement,
  type CompteBail,
  type IndexComptes,
  type LigneCompte,
  type Paiement,
  type RetardBail,
} from "./compte";
export {
  bailCourtDansMois,
  echeanceDuBail,
  idQuittanceDuMois,
  numerosQuittance,
  preparerMoisBaux,
  raisonMoisVide,
  STATUT_A_ENCAISSER,
  type PreparationBaux,
  type Reglement,
} from "./preparation";
export {
  bauxDepuisQuittances,
  cleLocation,
  numerosDesBaux,
  quittanceSansBail,
  type PropositionBail,
} from "./migration";
export {
  MODE_ESPECES,
  verifierPaiement,
  verifierRemise,
  especesDetenues,
  type EspecesCollaborateur,
  type SaisiePaiement,
  type SaisieRemise,
} from "./paiements";
export {
  TITRE_RELEVE,
  definitionReleve,
  nomFichierReleve,
  phraseSolde,
  texteSoldeWhatsApp,
  texteRelanceBail,
} from "./releve";
export { installerBaux, extensionBaux, extensionQuittancesBaux } from "./extension";
export { ACTION_REGLEMENT_AVANCE, relancerBail, lireDonneesBaux, type DonneesBaux } from "./operations";
export {
  CATEGORIE_CAUTION,
  calculerSolde,
  cloturable,
  clotureEnregistree,
  controlesBailEnregistre,
  depotDetenu,
  estMouvementCaution,
  estReparationsRetenues,
  idCloture,
  messageApresSortie,
  phraseResultat,
  proposerCloture,
  verifierCloture,
  verifierDepot,
  type Cloture,
  type LigneRetenue,
  type Retenue,
  type SoldeCloture,
} from "./caution";
export { TITRE_SOLDE, definitionSoldeToutCompte, nomFichierSolde } from "./soldeToutCompte";
export {
  HORIZON_REVISION_JOURS,
  dateApresAns,
  mensualiteAuJour,
  prochaineRevision,
  revisionAVenir,
  verifierRevision,
  type RevisionPrevue,
} from "./revision";
export {
  TITRE_AVIS_REVISION,
  definitionAvisRevision,
  derniereRevision,
  nomFichierAvisRevision,
  type AvisRevision,
} from "./avisRevision";
export {
  DELAIS_DEFAUT,
  LIBELLES_ETAPES,
  delaisDe,
  erreurDelais,
  etapesDues,
  type DelaisRelances,
  type Etape,
  type EtapeDue,
  type EtapeEnvoyee,
} from "./relances";
export { ACTION_ETAPE_RELANCE, lireEtapesEnvoyees } from "./relancesEnvoi";
export { sectionRelances } from "./SectionRelancesDuJour";
