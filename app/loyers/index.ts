// The monthly rent cycle: preparing a month's receipts, recording payments, receipts, reminders.
export { installerLoyers, extensionLoyers, extensionBiens } from "./extension";
export {
  relancerLoyer,
  estEnRetard,
  texteRelance,
  numeroInternational,
  nomBailleur,
  ACTION_RELANCE,
  type OptionsRelance,
  type ProfilRelance,
  type ResultatRelance,
} from "./relance";
export { arriere, totalDu, modesPaiement, verifierEncaissement } from "./encaissement";
export { montantEnLettres, nombreEnLettres } from "./enLettres";
export { preparerMois, moisParDefaut, locationsEnCours, STATUT_A_ENCAISSER } from "./preparation";
export { libelleMois, lirePeriode, moisDeQuittance, type Mois } from "../core";
export { bienDuCode, designationBien, libelleBien, TABLE_BIENS } from "./biens";
export { definitionQuittances, pageQuittance, titreDocumentLoyer } from "./quittance";
export { creerQuittances } from "./preparation";
export { ActionsDialogue } from "./ActionsDialogue";
export {
  ActionsTerminees,
  ChampDate,
  ChampModeReglement,
  ChampMontant,
  ErreurDialogue,
} from "./ChampsDialogue";
export {
  ACTION_RECU_EMIS,
  TITRE_VERIFICATION,
  codeVerification,
  emettreRecu,
  emissionLocale,
  lireTexteQr,
  recusEmis,
  texteQrRecu,
  verifierRecu,
  type Emission,
  type IssueVerification,
  type RecuEmis,
} from "./verification";
