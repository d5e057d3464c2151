// Leaving a form that holds unsaved input: carry on, drop it, or save it first.
import { Dialogue } from "../ui";

export function DialogueNonEnregistre(p: {
  onContinuer: () => void;
  onAbandonner: () => void;
  onEnregistrer: () => void;
}) {
  return (
    <Dialogue
      titre="Modifications non enregistrées"
      onFermer={p.onContinuer}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={p.onContinuer}>
            Continuer la saisie
          </button>
          <button type="button" className="btn btn-destructif" onClick={p.onAbandonner}>
            Abandonner
          </button>
          <button type="button" className="btn btn-primaire" onClick={p.onEnregistrer}>
            Enregistrer
          </button>
        </>
      }
    >
      <p>
        Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou
        abandonner vos modifications ?
      </p>
    </Dialogue>
  );
}
