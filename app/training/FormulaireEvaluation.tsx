// The five-question evaluation of one module, each question a group of three exclusive choices.
import { useEffect, useId, useRef } from "react";
import { Icone } from "../ui";
import { QUESTIONS_PAR_MODULE, questionsModule } from "./questions";
import type { EvaluationOuverte } from "./useFormation";

export interface ProprietesFormulaireEvaluation {
  evaluation: EvaluationOuverte;
  enCours: boolean;
  onRepondre: (question: number, option: number) => void;
  onAnnuler: () => void;
  onCorriger: () => void;
}

export function FormulaireEvaluation({
  evaluation,
  enCours,
  onRepondre,
  onAnnuler,
  onCorriger,
}: ProprietesFormulaireEvaluation) {
  const id = useId();
  const carte = useRef<HTMLElement>(null);
  // The form opens above the cards: bring it into view when asked from a card lower down.
  const moduleId = evaluation.module.id;
  useEffect(() => {
    carte.current?.scrollIntoView?.({ block: "start" });
  }, [moduleId]);
  const { module, reponses } = evaluation;
  const titre = `Évaluation vérifiée — ${module.nom} (notée sur 20)`;
  return (
    <section ref={carte} className="carte evaluation-formation pile" aria-label={titre}>
      <h2 className="carte-titre">{titre}</h2>
      {questionsModule(module).map((q, i) => (
        <fieldset key={q.id} className="question-formation">
          <legend>
            Question {i + 1}/{QUESTIONS_PAR_MODULE} — {q.texte}
          </legend>
          {q.options.map((option, j) => (
            <label key={j} className="option-formation">
              <input
                type="radio"
                name={`${id}-${q.id}`}
                checked={reponses[i] === j}
                onChange={() => onRepondre(i, j)}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="rangee">
        <button type="button" className="btn btn-secondaire" onClick={onAnnuler}>
          Annuler
        </button>
        <button type="button" className="btn btn-primaire" disabled={enCours} onClick={onCorriger}>
          <Icone nom="certificat" />
          Corriger et noter (/20)
        </button>
      </div>
    </section>
  );
}
