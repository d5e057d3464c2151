// State of the training screen: the learner's progress, the training records per module, the open
// evaluation, the open title and the message bar.
import { useCallback, useEffect, useRef, useState } from "react";
import type { DefinitionModule } from "../core";
import { compterEnregistrements, type Comptages } from "../depot/donnees";
import { lireProgressions, noterEvaluation, type ProgressionFormation } from "./progression";
import { QUESTIONS_PAR_MODULE, SEUIL_REUSSITE } from "./questions";
import { exporterTitrePdf } from "./titrePdf";
import { titreCertificat, titreDiplome, type TitreOfficiel } from "./titres";

export interface EvaluationOuverte {
  module: DefinitionModule;
  reponses: (number | null)[];
}

export type TypeMessageFormation = "info" | "succes" | "erreur";

const reussi = (p: ProgressionFormation | undefined) => (p?.note ?? 0) >= SEUIL_REUSSITE;

export function useFormation(modules: readonly DefinitionModule[], apprenant: string) {
  const [progressions, setProgressions] = useState<Record<string, ProgressionFormation>>({});
  const [fichesFormation, setFichesFormation] = useState<Comptages>({});
  const [message, setMessage] = useState("");
  const [typeMessage, setTypeMessage] = useState<TypeMessageFormation>("info");
  const [evaluation, setEvaluation] = useState<EvaluationOuverte | null>(null);
  const [titre, setTitre] = useState<TitreOfficiel | null>(null);
  const [enCours, setEnCours] = useState(false);
  const derniereReferenceDiplome = useRef<string | undefined>(undefined);

  const afficher = useCallback((texte: string, type: TypeMessageFormation) => {
    setMessage(texte);
    setTypeMessage(type);
  }, []);

  useEffect(() => {
    let annule = false;
    void Promise.all([lireProgressions(apprenant), compterEnregistrements(true)]).then(
      ([p, n]) => {
        if (annule) return;
        setProgressions(p);
        setFichesFormation(n);
      },
      (e: unknown) => {
        if (!annule) afficher(e instanceof Error ? e.message : String(e), "erreur");
      },
    );
    return () => {
      annule = true;
    };
  }, [apprenant, afficher]);

  const reussis = modules.filter((m) => reussi(progressions[m.id])).length;
  const diplomeAcquis = modules.length > 0 && reussis === modules.length;

  function ouvrirEvaluation(module: DefinitionModule) {
    setMessage("");
    setEvaluation({ module, reponses: Array<number | null>(QUESTIONS_PAR_MODULE).fill(null) });
  }

  function repondre(question: number, option: number) {
    setEvaluation((e) =>
      e ? { ...e, reponses: e.reponses.map((r, i) => (i === question ? option : r)) } : e,
    );
  }

  async function corriger() {
    if (!evaluation || enCours) return;
    setEnCours(true);
    try {
      const r = await noterEvaluation(evaluation.module, evaluation.reponses, apprenant);
      if (!r.ok) {
        afficher(r.message, "erreur");
        return;
      }
      setProgressions((p) => ({ ...p, [evaluation.module.id]: r.progression }));
      afficher(r.message, r.reussi ? "succes" : "info");
      setEvaluation(null);
    } catch (e) {
      // The form stays open with its answers: nothing was stored.
      afficher(e instanceof Error ? e.message : String(e), "erreur");
    } finally {
      setEnCours(false);
    }
  }

  function ouvrirCertificat(module: DefinitionModule) {
    setTitre(titreCertificat(module, apprenant, progressions[module.id]));
  }

  function ouvrirDiplome() {
    const t = titreDiplome(apprenant, new Date(), derniereReferenceDiplome.current);
    derniereReferenceDiplome.current = t.reference;
    setTitre(t);
  }

  async function telechargerTitre() {
    if (!titre || enCours) return;
    setEnCours(true);
    try {
      const r = await exporterTitrePdf(titre);
      afficher(r.message || "Titre PDF généré.", r.ok ? "succes" : "erreur");
    } finally {
      setEnCours(false);
    }
  }

  return {
    progressions,
    fichesFormation,
    reussis,
    diplomeAcquis,
    message,
    typeMessage,
    fermerMessage: () => setMessage(""),
    evaluation,
    ouvrirEvaluation,
    repondre,
    annulerEvaluation: () => setEvaluation(null),
    corriger,
    titre,
    ouvrirCertificat,
    ouvrirDiplome,
    fermerTitre: () => setTitre(null),
    telechargerTitre,
    enCours,
  };
}
