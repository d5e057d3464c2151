import { Dialogue } from "./Dialogue";

export interface ProprietesDialogueConfirmation {
  titre: string;
  texte: string;
  libelleConfirmer: string;
  libelleAnnuler?: string;
  /** The confirm button is drawn as destructive. */
  destructif?: boolean;
  onConfirmer: () => void;
  onAnnuler: () => void;
}

/** Two-button question in the page; Escape and the backdrop answer with the cancel button. */
export function DialogueConfirmation({
  titre,
  texte,
  libelleConfirmer,
  libelleAnnuler = "Annuler",
  destructif,
  onConfirmer,
  onAnnuler,
}: ProprietesDialogueConfirmation) {
  return (
    <Dialogue
      titre={titre}
      onFermer={onAnnuler}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={onAnnuler}>
            {libelleAnnuler}
          </button>
          <button
            type="button"
            className={destructif ? "btn btn-destructif" : "btn btn-primaire"}
            onClick={onConfirmer}
          >
            {libelleConfirmer}
          </button>
        </>
      }
    >
      <p>{texte}</p>
    </Dialogue>
  );
}
