// Quick creation of a referenced record (a property) from inside another module's form.
import { useState } from "react";
import type { DefinitionModule, Fiche } from "../core";
import { Icone } from "../ui";
import { GrilleChamps } from "./GrilleChamps";
import { Panneau } from "./Panneau";
import {
  changerValeur,
  champsCreationRapide,
  validerCleUnique,
  validerCreationRapide,
  type ChampsMasques,
  type Valeurs,
} from "./formulaire";
import type { ResultatEnregistrement } from "../depot";

export interface CreationRapide {
  /** The reference field of the form that receives the new record. */
  cle: string;
  cible: DefinitionModule;
  valeurs: Valeurs;
  erreur: string;
}

export interface ProprietesCreationRapide {
  etat: CreationRapide;
  devise: string;
  peutEcrire: boolean;
  /** Fields of the target module the account does not receive: neither shown nor required. */
  masques?: ChampsMasques;
  onChange: (etat: CreationRapide) => void;
  onFermer: () => void;
  enregistrer: (cible: DefinitionModule, valeurs: Valeurs) => Promise<ResultatEnregistrement>;
  /** The target module's records: a new record's key must not name one of them. */
  existantes?: readonly Fiche[];
  onCree: (fiche: Fiche, message: string | undefined, cible: DefinitionModule) => void;
}

export function DialogueCreationRapide({
  etat,
  devise,
  peutEcrire,
  masques,
  onChange,
  onFermer,
  enregistrer,
  existantes = [],
  onCree,
}: ProprietesCreationRapide) {
  const [enCours, setEnCours] = useState(false);
  const { cible } = etat;

  async function soumettre() {
    if (!peutEcrire) {
      onChange({ ...etat, erreur: "Rôle Lecteur : création refusée." });
      return;
    }
    const verifie = validerCreationRapide(cible, etat.valeurs, masques);
    const { valeurs } = verifie;
    const erreur = verifie.erreur ?? Object.values(validerCleUnique(cible, valeurs, existantes, null))[0];
    if (erreur) {
      onChange({ ...etat, erreur });
      return;
    }
    setEnCours(true);
    try {
      const r = await enregistrer(cible, { ...valeurs, est_exemple: false });
      if (!r.ok) onChange({ ...etat, erreur: r.message || "Création rapide refusée." });
      else onCree(r.fiche, r.message, cible);
    } catch (e) {
      onChange({ ...etat, erreur: `Création rapide refusée. ${e instanceof Error ? e.message : ""}`.trim() });
    } finally {
      setEnCours(false);
    }
  }

  return (
    <Panneau nom={`Création rapide : ${cible.objetCentral}`} onFermer={onFermer} className="dialogue-large">
      <div className="dialogue-titre-ligne">
        <h2 className="dialogue-titre">{`Création rapide — ${cible.objetCentral}`}</h2>
        <button type="button" className="btn btn-discret" onClick={onFermer}>
          <Icone nom="fermer" /> Fermer
        </button>
      </div>
      <form
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void soumettre();
        }}
      >
        <GrilleChamps
          prefixe={`rapide-${cible.id}`}
          champs={champsCreationRapide(cible, masques)}
          valeurs={etat.valeurs}
          devise={devise}
          sansChoixVide
          onChange={(cle, v) =>
            onChange({ ...etat, valeurs: changerValeur(cible, etat.valeurs, cle, v, {}) })
          }
        />
        {etat.erreur ? (
          <p className="erreur-champ" role="alert">
            {etat.erreur}
          </p>
        ) : null}
        <div className="dialogue-actions">
          <button type="button" className="btn btn-secondaire" onClick={onFermer}>
            Annuler
          </button>
          <button type="submit" className="btn btn-primaire" disabled={enCours}>
            Créer et sélectionner
          </button>
        </div>
      </form>
    </Panneau>
  );
}
