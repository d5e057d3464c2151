// Training, help and about: the course with its evaluations and titles, the offline help, the about screen.
export {
  QUESTIONS_PAR_MODULE,
  POINTS_PAR_BONNE_REPONSE,
  SEUIL_REUSSITE,
  MODULES_DIPLOME,
  questionsModule,
  type Question,
} from "./questions";
export {
  noterEvaluation,
  lireProgressions,
  idProgression,
  referenceCertificat,
  MESSAGE_EVALUATION_INCOMPLETE,
  type ProgressionFormation,
  type Reponses,
  type ResultatEvaluation,
} from "./progression";
export { titreCertificat, titreDiplome, nomFichierTitre, type TitreOfficiel } from "./titres";
export { exporterTitrePdf, documentTitre, type ResultatTitrePdf } from "./titrePdf";
export { sujetModule, type SujetModule } from "./aide";
export { EcranFormation, type ProprietesEcranFormation } from "./EcranFormation";
export { EcranAide, type ProprietesEcranAide } from "./EcranAide";
export { EcranAPropos } from "./EcranAPropos";
