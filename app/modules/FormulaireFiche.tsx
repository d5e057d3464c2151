// Record form: built entirely from the module definition.
import { useEffect, useRef } from "react";
import { moduleParTable, type DefinitionChamp, type DefinitionModule, type Fiche } from "../core";
import { Icone } from "../ui";
import { libelleSuggestionPour } from "./extensions";
import { GrilleChamps } from "./GrilleChamps";
import { cleAffichage, type Erreurs, type Valeurs } from "./formulaire";

export interface ProprietesFormulaire {
  config: DefinitionModule;
  /** Values with computed fields already derived. */
  valeurs: Valeurs;
  champs: DefinitionChamp[];
  erreurs: Erreurs;
  edition: boolean;
  modeFormation: boolean;
  peutEcrire: boolean;
  devise: string;
  references: Record<string, Fiche[]>;
  onChange: (cle: string, valeur: unknown) => void;
  onSoumettre: () => void;
  onAnnuler: () => void;
  /** Absent where training is not offered (a collaborator's browser). */
  onEntrainer?: () => void;
  onCreationRapide: (cle: string) => void;
}

export function FormulaireFiche(p: ProprietesFormulaire) {
  const formulaire = useRef<HTMLFormElement>(null);
  // After a refused save the focus goes to the first field in error, in the order of the form.
  useEffect(() => {
    const premier = p.champs.find((c) => p.erreurs[c.cle]);
    if (!premier) return;
    formulaire.current?.querySelector<HTMLElement>(`#champ-${p.config.id}-${premier.cle}`)?.focus();
  }, [p.erreurs]); // eslint-disable-line react-hooks/exhaustive-deps
  const suggestions: Record<string, string[]> = {};
  const libelles: Record<string, string> = {};
  const creation: Record<string, string> = {};
  for (const c of p.champs) {
    if (!c.reference) continue;
    const cible = moduleParTable(c.reference);
    const refs = p.references[c.reference] ?? [];
    suggestions[c.cle] = [...new Set(refs.map((f) => cleAffichage(f)).filter(Boolean))];
    for (const f of cible ? refs : []) {
      const libelle = libelleSuggestionPour(cible?.id ?? "", f);
      if (libelle) libelles[cleAffichage(f)] = libelle;
    }
    if (cible && p.peutEcrire) creation[c.cle] = cible.objetCentral;
  }
  const titre = `${p.edition ? "Modifier" : "Enregistrer"} — ${p.config.objetCentral}`;
  return (
    <form
      ref={formulaire}
      aria-label={titre}
      className="formulaire-fiche carte"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        p.onSoumettre();
      }}
    >
      <div className="formulaire-entete">
        <h2>{titre}</h2>
        {!p.edition && !p.modeFormation && p.onEntrainer ? (
          <button type="button" className="btn btn-secondaire" onClick={p.onEntrainer}>
            <Icone nom="formation" /> S&apos;entraîner sur ce formulaire
          </button>
        ) : null}
      </div>
      <GrilleChamps
        prefixe={`champ-${p.config.id}`}
        champs={p.champs}
        valeurs={p.valeurs}
        erreurs={p.erreurs}
        devise={p.devise}
        onChange={p.onChange}
        suggestions={suggestions}
        libellesSuggestions={libelles}
        creationRapide={creation}
        onCreationRapide={p.onCreationRapide}
      />
      <div className="formulaire-actions">
        <button type="button" className="btn btn-secondaire" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="submit" className="btn btn-primaire">
          {p.edition ? "Mettre à jour" : "Enregistrer"}
        </button>
      </div>
    </form>
  );
}
