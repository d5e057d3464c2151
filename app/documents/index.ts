// Documents: PDF, A4 preview and table layout, printing, saving and sharing, CSV.
export {
  dansHote,
  appelerHote,
  pluginNatif,
  texteErreur,
  type PageRendue,
  type PluginNatif,
} from "../plateforme/hote";
export {
  NOM_PRODUIT,
  nomDossierApp,
  texteVersBase64,
  octetsVersBase64,
  base64VersOctets,
  enregistrerFichier,
  enregistrerFichierBlob,
  imprimerA4,
  peutRendrePagesPdf,
  rendrePagesPdf,
  partagerFichier,
  lienWhatsApp,
  ouvrirWhatsApp,
  type Orientation,
  type Resultat,
  type ResultatEnregistrement,
  type ResultatRendu,
  type ResultatWhatsApp,
} from "./partage";
export {
  CLE_ORIENTATION,
  ORIENTATIONS_RECOMMANDEES,
  LIBELLES_ORIENTATION,
  libelleOrientation,
  lireOrientations,
  orientationPour,
  choisirOrientation,
  retablirOrientations,
  type TypeDocument,
  type PreferencesOrientation,
} from "./orientation";
export {
  CLE_PREFERENCES_TABLEAU,
  ID_ENTETE,
  REMPLISSAGE_ECRAN,
  preferencesParDefaut,
  preferencesTableau,
  enregistrerPreferencesTableau,
  reinitialiserPreferencesTableau,
  mettreEnPageCellule,
  modifierColonne,
  modifierCellule,
  nombreChoix,
  alignementParDefaut,
  cleCellule,
  type Densite,
  type AlignementH,
  type AlignementV,
  type MiseEnPageCellule,
  type MiseEnPagePartielle,
  type PreferencesTableau,
} from "./preferencesTableau";
export {
  GEOMETRIE,
  requeteDocument,
  requeteFicheVierge,
  colonnesListe,
  referenceFiche,
  type RequeteDocument,
  type ProfilDocument,
  type TypeRequete,
} from "./requete";
export { construireDocument, COULEURS } from "./miseEnPagePdf";
export { documentHtml, echapperHtml } from "./html";
export {
  produirePdf,
  produirePdfDepuis,
  exporterPdf,
  imprimerDocument,
  exporterFicheVierge,
  prechargerPdf,
} from "./pdf";
export type { LargeurTexte } from "./metriquePolice";
export {
  messageExportPdf,
  messageImpression,
  messageFicheVierge,
  nomFichierDocument,
  nomFichierApercu,
} from "./messages";
export { resumeFichePourWhatsApp, recapitulatifFiche } from "./resume";
export {
  MESSAGES_CSV,
  celluleCsv,
  contenuCsv,
  contenuCsvTableau,
  nomFichierCsv,
  exporterCsv,
  lireLigneCsv,
  decouperLignesCsv,
  fichesDepuisCsv,
  importerCsv,
  type OptionsImport,
  type ResultatImport,
} from "./csv";
export { FEUILLE, LIGNES_PAR_PAGE, pagesApercu, facteurLargeur, facteurPage, zoomPas } from "./apercu";
export { ApercuA4, type ProprietesApercuA4 } from "./ApercuA4";
export { SelecteurOrientation } from "./SelecteurOrientation";
export {
  useAlignementTableau,
  BarreAlignement,
  appliquerACible,
  INFOBULLES_ENTETE,
  type AlignementTableau,
  type CibleAlignement,
  type Portee,
} from "./alignement";
export {
  useDocumentsModule,
  BarreOutilsDocuments,
  ActionsDocumentsFiche,
  type DocumentsModule,
  type EnteteFiche,
  type OptionsDocumentsModule,
} from "./documentsModule";
