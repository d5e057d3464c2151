// Protection of data: owner account and lock, encrypted backup, settings, sync packages, journal.
export {
  CLE_SESSION,
  RAISON_DEMARRAGE,
  RAISON_COMPTE_DISPARU,
  RAISON_MANUELLE,
  RAISON_INACTIVITE,
  RAISON_ARRIERE_PLAN,
  lireMarqueurSession,
  ecrireMarqueurSession,
  effacerMarqueurSession,
  etatDemarrage,
  type EtatDemarrage,
} from "./session";
export {
  DELAI_VERROU_MS,
  PERIODE_CONTROLE_MS,
  creerControleurVerrou,
  useVerrouSession,
  type ControleurVerrou,
} from "./verrou";
export { CLE_BROUILLON, lireBrouillon, ecrireBrouillon, effacerBrouillon } from "./brouillon";
export {
  deriverCleSauvegarde,
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  serialiserEnveloppe,
  nomFichierSauvegarde,
  type EnveloppeSauvegarde,
} from "./enveloppe";
export { AssistantPremierDemarrage } from "./AssistantPremierDemarrage";
export { EcranPin } from "./EcranPin";
export { NOM_APPLICATION, EnTeteMarque } from "./EnTeteMarque";
export {
  MESSAGES_SAUVEGARDE,
  construireChargeUtile,
  exporterSauvegarde,
  restaurerSauvegarde,
  messageRestauration,
  erreurRestauration,
} from "./sauvegarde";
export { DialogueSauvegarde, type ModeSauvegarde } from "./DialogueSauvegarde";
export { ListePays } from "./ListePays";
export { lireFichier, lireImageDataUrl, MESSAGE_IMAGE_ILLISIBLE } from "./images";
export { EcranJournal } from "./EcranJournal";
export {
  MESSAGES_PAQUET,
  CLE_APPAREIL,
  nomFichierPaquet,
  fusionnerEnregistrements,
  identifiantAppareil,
  construirePaquet,
  exporterPaquetSync,
  lirePaquet,
  importerPaquetSync,
  messageImportPaquet,
  resoudreConflitPaquet,
  estPaquetChiffre,
  texteFichierPaquet,
  decisionStructure,
  estStructureParDefaut,
  type PaquetSync,
  type FusionEnregistrements,
  type ResultatImportPaquet,
} from "./paquetSync";
export { PaquetsSync, type ProprietesPaquetsSync } from "./PaquetsSync";
export { DialoguePaquet, type ModePaquet } from "./DialoguePaquet";
