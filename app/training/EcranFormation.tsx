// Training screen: the learner's progress, one card per module, the evaluation, the diploma and the
// title viewer.
import { useMemo } from "react";
import type { DefinitionModule } from "../core";
import { autonome, compteDeSession, useSession } from "../depot";
import { NOM_APPLICATION } from "../ui/marque";
import { BarreMessage, Icone } from "../ui";
import { FormulaireEvaluation } from "./FormulaireEvaluation";
import type { ProgressionFormation } from "./progression";
import { MODULES_DIPLOME, SEUIL_REUSSITE } from "./questions";
import { useFormation } from "./useFormation";
import { VisionneuseTitre } from "./VisionneuseTitre";
import "./formation.css";

export interface ProprietesEcranFormation {
  modules: readonly DefinitionModule[];
  /** Switches training mode on and opens the module. */
  onEntrainer: (moduleId: string) => void;
}

function badge(p: ProgressionFormation | undefined) {
  if (!p) return <span className="badge badge-gris">À commencer</span>;
  return p.note >= SEUIL_REUSSITE ? (
    <span className="badge badge-vert">Réussi</span>
  ) : (
    <span className="badge badge-orange">À reprendre</span>
  );
}

export function EcranFormation({ modules, onEntrainer }: ProprietesEcranFormation) {
  // Progress is kept per full name of the signed-in account.
  const apprenant = useSession().compte.nom_complet;
  const f = useFormation(modules, apprenant);
  return (
    <section className="ecran-formation pile" aria-labelledby="titre-formation">
      <h2 id="titre-formation">Formation officielle — {NOM_APPLICATION}</h2>
      <p className="muet">
        Apprenant : {apprenant} · Progression : {f.reussis} module(s) réussi(s) sur {modules.length} (seuil de
        réussite : {SEUIL_REUSSITE}/20).
      </p>
      <BarreMessage message={f.message} type={f.typeMessage} onFermer={f.fermerMessage} />
      {f.evaluation ? (
        <FormulaireEvaluation
          evaluation={f.evaluation}
          enCours={f.enCours}
          onRepondre={f.repondre}
          onAnnuler={f.annulerEvaluation}
          onCorriger={() => void f.corriger()}
        />
      ) : null}
      {f.diplomeAcquis ? (
        <section className="carte carte-diplome pile" aria-label="Diplôme officiel VANTRO">
          <p className="carte-titre">Diplôme officiel VANTRO de fin de formation acquis</p>
          <p>
            Tous les {MODULES_DIPLOME} modules ont atteint le seuil de {SEUIL_REUSSITE}/20.
          </p>
          <div className="rangee">
            <button type="button" className="btn btn-primaire" onClick={f.ouvrirDiplome}>
              <Icone nom="certificat" />
              Ouvrir le diplôme officiel VANTRO
            </button>
          </div>
        </section>
      ) : null}
      <div className="cartes-formation">
        {modules.map((m) => {
          const p = f.progressions[m.id];
          return (
            <section key={m.id} className="carte carte-formation pile" aria-label={m.nom}>
              <div className="rangee carte-formation-entete">
                <Icone nom={m.icone} taille={24} />
                <strong>{m.nom}</strong>
                {badge(p)}
              </div>
              <p className="muet">
                Exercice guidé sur « {m.objetCentral} » · Fiches d'entraînement créées :{" "}
                {f.fichesFormation[m.id] ?? 0} · Note : {p ? `${p.note}/20` : "À évaluer"}
              </p>
              <div className="rangee">
                <button type="button" className="btn btn-primaire" onClick={() => onEntrainer(m.id)}>
                  <Icone nom="formation" />
                  S'entraîner en mode formation
                </button>
                <button type="button" className="btn btn-secondaire" onClick={() => f.ouvrirEvaluation(m)}>
                  Passer l'évaluation (/20)
                </button>
                {p && p.note >= SEUIL_REUSSITE ? (
                  <button type="button" className="btn btn-secondaire" onClick={() => f.ouvrirCertificat(m)}>
                    <Icone nom="certificat" />
                    Certificat officiel
                  </button>
                ) : null}
              </div>
            </section>
          );
        })}
      </div>
      {f.titre ? (
        <VisionneuseTitre
          titre={f.titre}
          enCours={f.enCours}
          onFermer={f.fermerTitre}
          onTelecharger={() => void f.telechargerTitre()}
        />
      ) : null}
    </section>
  );
}

const EcranFormationSeul = autonome(EcranFormation);

/** The training screen drawn alone (its own tests), for the learner of that full name. */
export function EcranFormationAutonome({
  apprenant,
  ...p
}: ProprietesEcranFormation & { apprenant: string }) {
  const compte = useMemo(() => compteDeSession(apprenant, "proprietaire", apprenant), [apprenant]);
  return <EcranFormationSeul compte={compte} {...p} />;
}
