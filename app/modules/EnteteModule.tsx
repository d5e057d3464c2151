// The module screen's head: the context bar over a form or a sheet, the module's name and count, and the
// list tools (folded into an "Outils" drop-down on narrow screens).
import type { ReactNode } from "react";
import { Icone } from "../ui";
import type { SousVueModule } from "../ui/contrats";

export interface ProprietesEnteteModule {
  nom: string;
  /** "3 éléments", with " (exemples)" and " · Lecture seule" as they apply. */
  compte: string;
  sousVue: SousVueModule;
  /** Over a form or a sheet: "Fiche · Bien immobilier", "Nouveau · …", "Modifier · …". */
  titreContexte: string;
  /** The list tools: the features' buttons first, then the documents'. */
  outils: ReactNode;
  replies: boolean;
  outilsOuverts: boolean;
  onBasculerOutils: () => void;
  /** Back from the form (through the unsaved-input guard) or the sheet to the list. */
  onQuitter: () => void;
}

export function EnteteModule(p: ProprietesEnteteModule) {
  const surListe = p.sousVue === "liste";
  return (
    <>
      {!surListe ? (
        <div className="barre-contexte-module non-imprime">
          <button type="button" className="btn btn-discret" onClick={p.onQuitter}>
            <Icone nom="chevron-gauche" /> Retour
          </button>
          <span className="barre-contexte-titre">{p.titreContexte}</span>
          <button type="button" className="btn btn-discret" onClick={p.onQuitter}>
            {p.sousVue === "formulaire" ? "Annuler" : "Fermer"}
          </button>
        </div>
      ) : null}

      <header className="entete-module">
        <div>
          <h1>{p.nom}</h1>
          <p className="muet">{p.compte}</p>
        </div>
        {!surListe ? (
          <button type="button" className="btn btn-secondaire retour-liste" onClick={p.onQuitter}>
            <Icone nom="chevron-gauche" /> Retour à la liste
          </button>
        ) : p.replies ? (
          <div className="outils-module outils-replies">
            <button
              type="button"
              className="btn btn-secondaire"
              aria-expanded={p.outilsOuverts}
              onClick={p.onBasculerOutils}
            >
              <Icone nom="parametres" /> Outils {p.outilsOuverts ? "▴" : "▾"}
            </button>
            {p.outilsOuverts ? <div className="outils-menu carte">{p.outils}</div> : null}
          </div>
        ) : (
          <div className="outils-module">{p.outils}</div>
        )}
      </header>
    </>
  );
}
