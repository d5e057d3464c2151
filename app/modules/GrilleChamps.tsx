// Fields laid out in their rows: used by the record form and by quick creation.
import { useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { afficherNombre, formaterMontant, lireNombreSaisi, type DefinitionChamp } from "../core";
import { ChampDate } from "./ChampDate";
import { disposerChamps, type PlaceChamp } from "./disposition";
import { estCleTelephone, presenterChamp } from "./libelles";
import type { Erreurs, Valeurs } from "./formulaire";

export interface ProprietesGrilleChamps {
  prefixe: string;
  champs: DefinitionChamp[];
  valeurs: Valeurs;
  erreurs?: Erreurs;
  devise: string;
  onChange: (cle: string, valeur: unknown) => void;
  /** Quick creation lists offer only the options, without an empty choice. */
  sansChoixVide?: boolean;
  /** Suggestions of each reference field (display keys of the referenced records). */
  suggestions?: Record<string, string[]>;
  /** How a suggestion reads in the list when it says more than its value ("{code} — {Nom du bien}"). */
  libellesSuggestions?: Record<string, string>;
  /** Reference fields with a "+" button: label of the target object per field key. */
  creationRapide?: Record<string, string>;
  onCreationRapide?: (cle: string) => void;
}

function attributsPlace(place: PlaceChamp): { style: CSSProperties; donnees: Record<string, string> } {
  return {
    style: { "--part-rangee": `${place.pourcentage}%` } as CSSProperties,
    donnees: {
      "data-profil": place.profil,
      "data-rangee": String(place.rangee),
      "data-colonne-telephone": place.colonneTelephone,
    },
  };
}

export const idErreur = (id: string) => `${id}-erreur`;

function Saisie({
  champ,
  id,
  valeur,
  devise,
  placeholder,
  sansChoixVide,
  listeSuggestions,
  erreur,
  onChange,
}: {
  champ: DefinitionChamp;
  id: string;
  valeur: unknown;
  devise: string;
  placeholder: string;
  sansChoixVide?: boolean;
  listeSuggestions?: string;
  erreur?: string;
  onChange: (v: unknown) => void;
}) {
  const [focus, setFocus] = useState(false);
  const nombre = useRef<HTMLInputElement>(null);
  // The grouped text turns raw on focus; selecting it all keeps "select then type" replacing the value.
  useLayoutEffect(() => {
    if (focus) nombre.current?.select();
  }, [focus]);
  const texte = valeur === undefined || valeur === null ? "" : String(valeur);
  // The error message is read with the field and its border shows it.
  const etat = erreur
    ? { "aria-invalid": true, "aria-describedby": idErreur(id) }
    : { "aria-invalid": undefined, "aria-describedby": undefined };
  switch (champ.type) {
    case "select":
    case "statut":
      return (
        <select id={id} {...etat} className="champ" value={texte} onChange={(e) => onChange(e.target.value)}>
          {sansChoixVide ? null : <option value="">Sélectionner...</option>}
          {(champ.options ?? []).map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
        </select>
      );
    case "textarea":
      return (
        <textarea
          id={id}
          {...etat}
          className="champ champ-notes"
          placeholder={placeholder}
          value={texte}
          onChange={(e) => onChange(e.target.value)}
        />
      );
    case "calcule":
      return (
        <input
          id={id}
          {...etat}
          className="champ champ-calcule"
          readOnly
          value={typeof valeur === "number" ? formaterMontant(valeur, devise) : texte}
        />
      );
    case "entier":
    case "montant":
    case "decimal":
      return (
        <input
          ref={nombre}
          id={id}
          {...etat}
          className="champ"
          type="text"
          inputMode={champ.type === "decimal" ? "decimal" : "numeric"}
          placeholder={placeholder}
          value={afficherNombre(valeur, champ.type, focus)}
          onFocus={() => setFocus(true)}
          onBlur={() => setFocus(false)}
          onChange={(e) => onChange(lireNombreSaisi(e.target.value, champ.type === "decimal"))}
        />
      );
    default:
      return (
        <input
          id={id}
          {...etat}
          className="champ"
          type={estCleTelephone(champ.cle) ? "tel" : "text"}
          inputMode={estCleTelephone(champ.cle) ? "tel" : undefined}
          placeholder={placeholder}
          list={listeSuggestions}
          autoComplete="off"
          value={texte}
          onChange={(e) => onChange(e.target.value)}
        />
      );
  }
}

export function GrilleChamps({
  prefixe,
  champs,
  valeurs,
  erreurs = {},
  devise,
  onChange,
  sansChoixVide,
  suggestions = {},
  libellesSuggestions = {},
  creationRapide = {},
  onCreationRapide,
}: ProprietesGrilleChamps) {
  const places = disposerChamps(champs, devise);
  return (
    <div className="grille-champs">
      {champs.map((champ, i) => {
        const p = presenterChamp(champ, devise);
        const { style, donnees } = attributsPlace(places[i]);
        const id = `${prefixe}-${champ.cle}`;
        const erreur = erreurs[champ.cle];
        if (champ.type === "date") {
          return (
            <ChampDate
              key={champ.cle}
              id={id}
              libelle={p.libelle}
              valeur={String(valeurs[champ.cle] ?? "")}
              obligatoire={champ.obligatoire}
              erreur={erreur}
              onChange={(v) => onChange(champ.cle, v)}
              infobulle={p.infobulle}
              aide={p.aide}
              style={style}
              donnees={donnees}
            />
          );
        }
        const idSuggestions = champ.reference ? `${id}-suggestions` : undefined;
        const cible = creationRapide[champ.cle];
        return (
          <div key={champ.cle} className="champ-boite" style={style} {...donnees}>
            <div className="champ-ligne-libelle">
              <label htmlFor={id} className="libelle" title={p.infobulle}>
                {p.libelleAffiche}
              </label>
              <span className="point-aide" title={p.aide} aria-hidden="true">
                ?
              </span>
            </div>
            <div className={cible ? "champ-avec-bouton" : undefined}>
              <Saisie
                champ={champ}
                id={id}
                valeur={valeurs[champ.cle]}
                devise={devise}
                placeholder={p.placeholder}
                sansChoixVide={sansChoixVide}
                listeSuggestions={idSuggestions}
                erreur={erreur}
                onChange={(v) => onChange(champ.cle, v)}
              />
              {cible && onCreationRapide ? (
                <button
                  type="button"
                  className="btn btn-secondaire btn-icone"
                  title={`Créer rapidement : ${cible}`}
                  aria-label={`Créer rapidement : ${cible}`}
                  onClick={() => onCreationRapide(champ.cle)}
                >
                  +
                </button>
              ) : null}
            </div>
            {idSuggestions ? (
              <datalist id={idSuggestions}>
                {(suggestions[champ.cle] ?? []).map((s) => (
                  <option key={s} value={s} label={libellesSuggestions[s]} />
                ))}
              </datalist>
            ) : null}
            <p className="aide-champ">{p.aide}</p>
            {erreur ? (
              <p id={idErreur(id)} className="erreur-champ">
                {erreur}
              </p>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}
