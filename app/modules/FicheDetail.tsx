// Record sheet: the read-only detail of one record, with its actions.
import type { ReactNode } from "react";
import { estChampMontant, formaterMontant, type DefinitionModule, type Fiche } from "../core";
import { Icone } from "../ui";
import { presenterChamp } from "./libelles";
import { BadgeStatut } from "./TableModule";
import { champStatut } from "./liste";

export interface ProprietesFicheDetail {
  config: DefinitionModule;
  fiche: Fiche;
  devise: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onSupprimer: () => void;
  onModifier: () => void;
  /** The document and sharing actions ("WhatsApp", orientation, "Aperçu", "Imprimer", "Exporter PDF"). */
  actionsDocuments?: ReactNode;
  /** Actions that extensions add beside "Modifier". */
  actionsEnPlus?: ReactNode;
  /** Sections that extensions draw under the fields. */
  sections?: ReactNode;
}

const LONGUEUR_PLEINE = 26;

function texteValeur(v: unknown): string {
  return v === undefined || v === null || String(v).trim() === "" ? "—" : String(v);
}

export function FicheDetail({
  config,
  fiche,
  devise,
  peutEcrire,
  peutSupprimer,
  onSupprimer,
  onModifier,
  actionsDocuments,
  actionsEnPlus,
  sections,
}: ProprietesFicheDetail) {
  const premiere = fiche[config.colonnes[0]];
  const nom =
    premiere === undefined || premiere === null || String(premiere) === ""
      ? fiche.id.slice(0, 8)
      : String(premiere);
  const statut = champStatut(config);
  const valeurStatut = statut ? fiche[statut.cle] : undefined;
  return (
    <section className="fiche-detail carte">
      <div className="fiche-entete">
        <div>
          <h2>{`Fiche ${config.objetCentral} — ${nom}`}</h2>
          <p className="muet petit">{`Version ${fiche.version_enregistrement ?? 1}`}</p>
        </div>
        {valeurStatut !== undefined && valeurStatut !== null && String(valeurStatut) !== "" ? (
          <BadgeStatut valeur={valeurStatut} />
        ) : null}
      </div>
      <dl className="fiche-grille">
        {config.champs.map((c) => {
          const v = fiche[c.cle];
          const montant = estChampMontant(c.cle, c.type);
          const affiche = montant ? formaterMontant(v, devise) : texteValeur(v);
          const plein = c.type === "textarea" || affiche.length > LONGUEUR_PLEINE;
          return (
            <div key={c.cle} className={plein ? "fiche-item fiche-item-plein" : "fiche-item"}>
              <dt className="muet">{presenterChamp(c, devise).libelle}</dt>
              <dd>
                {c.type === "statut" && affiche !== "—" ? (
                  <BadgeStatut valeur={v} />
                ) : (
                  <strong>{affiche}</strong>
                )}
              </dd>
            </div>
          );
        })}
      </dl>
      {sections}
      <div className="fiche-actions non-imprime">
        {peutSupprimer ? (
          <button type="button" className="btn btn-destructif" onClick={onSupprimer}>
            <Icone nom="corbeille" /> Supprimer
          </button>
        ) : null}
        {peutEcrire ? (
          <button type="button" className="btn btn-secondaire" onClick={onModifier}>
            <Icone nom="crayon" /> Modifier
          </button>
        ) : null}
        {actionsEnPlus}
        {actionsDocuments}
      </div>
    </section>
  );
}
