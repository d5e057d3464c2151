export { Dialogue, type ProprietesDialogue } from "./Dialogue";
export { BarreMessage, type ProprietesBarreMessage, type TypeMessage } from "./BarreMessage";
export { Icone } from "./Icone";
export { retenirMedia, srcMedia, mediaRetenu } from "./mediasEnMemoire";
export { DialogueConfirmation, type ProprietesDialogueConfirmation } from "./DialogueConfirmation";
export { LimiteErreur, TITRE_LIMITE_ERREUR, type ProprietesLimiteErreur } from "./LimiteErreur";
export { useFermetureEchap } from "./pileDialogues";
