export { Dialogue, type ProprietesDialogue } from "./Dialogue";
export { BarreMessage, type ProprietesBarreMessage, type TypeMessage } from "./BarreMessage";
export { Icone } from "./Icone";
export { DialogueConfirmation, type ProprietesDialogueConfirmation } from "./DialogueConfirmation";
export { ChampLibelle } from "./ChampLibelle";
export { BoutonFichier, type ProprietesBoutonFichier } from "./BoutonFichier";
export { MessageErreur } from "./MessageErreur";
export { LimiteErreur, TITRE_LIMITE_ERREUR, type ProprietesLimiteErreur } from "./LimiteErreur";
export { useFermetureEchap } from "./pileDialogues";
