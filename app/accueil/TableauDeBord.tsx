// The root screen: who and where, the example loader, the indicator cards and one shortcut per module.
import { useState } from "react";
import { paysParCode } from "../core";
import { libelleRole, permissionsDuRole } from "../comptes/roles";
import type { DefinitionModule } from "../core";
import type { StructureHebergee } from "../ui/contrats";
import { useSession } from "../depot";
import { totalComptages, type Comptages } from "../depot/donnees";
import type { ContexteSectionTableauDeBord, SectionTableauDeBord } from "./sectionsTableauDeBord";
import { BarreMessage, Icone, LimiteErreur } from "../ui";

/** Who is signed in, and whether this is a collaborator's browser, come from the session (app/depot). */
export interface ProprietesTableauDeBord {
  structure: StructureHebergee;
  modules: readonly DefinitionModule[];
  comptages: Comptages;
  /** Training mode, passed on to the sections. */
  modeFormation?: boolean;
  largeur: number;
  onOuvrirModule: (moduleId: string) => void;
  /** Loads the example records; resolves once they are stored and counted. */
  onChargerExemples: () => Promise<void>;
  /** "Guide interactif": the help screen. */
  onOuvrirAide?: () => void;
  /** Sections that features add under the indicator cards. */
  sections?: readonly SectionTableauDeBord[];
  /** Opens one record on its sheet (the sections' lists). */
  onOuvrirFiche?: (moduleId: string, id: string) => void;
  /** The records of the counts' read, handed to the sections. */
  tablesLues?: ContexteSectionTableauDeBord["tablesLues"];
}

export function TableauDeBord({
  structure,
  modules,
  comptages,
  modeFormation = false,
  largeur,
  onOuvrirModule,
  onChargerExemples,
  onOuvrirAide,
  sections = [],
  onOuvrirFiche = () => {},
  tablesLues,
}: ProprietesTableauDeBord) {
  const { compte, depot, enLigne } = useSession();
  const collaborateur = depot.mode === "collaborateur";
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState("");
  const total = totalComptages(comptages);
  const etroit = largeur < 640;
  const pays = paysParCode(structure.paysCode).nom;
  const role = libelleRole(compte.role);
  const peutCharger = total === 0 && !collaborateur && permissionsDuRole(compte.role).peutEcrire;

  async function charger() {
    setEnCours(true);
    setErreur("");
    try {
      await onChargerExemples();
    } catch {
      setErreur("Le chargement des exemples a échoué : aucune donnée n'a été modifiée.");
    } finally {
      setEnCours(false);
    }
  }

  return (
    <section className="tableau-de-bord pile" aria-labelledby="titre-tableau-de-bord">
      <h1 id="titre-tableau-de-bord">Tableau de bord — {structure.nomOrganisme}</h1>
      {etroit ? (
        <div className="rangee puces-session">
          <span className="puce">
            {pays} · {structure.devise}
          </span>
          <span className="puce">
            {compte.nom_complet} ({role})
          </span>
        </div>
      ) : (
        <p className="ligne-session muet">
          {pays} · {structure.devise} · Session : <strong>{compte.nom_complet}</strong> ({role})
        </p>
      )}
      <BarreMessage message={erreur} type="erreur" onFermer={() => setErreur("")} />
      {peutCharger ? (
        <div className="rangee">
          <button
            type="button"
            className="btn btn-primaire"
            disabled={enCours}
            onClick={() => void charger()}
          >
            <Icone nom="ajouter" />
            {`Charger des exemples (${modules.length} modules)`}
          </button>
        </div>
      ) : null}
      {onOuvrirAide ? (
        <div className="rangee">
          <button type="button" className="btn btn-secondaire" onClick={onOuvrirAide}>
            <Icone nom="aide" />
            Guide interactif
          </button>
        </div>
      ) : null}
      <div className="grille-cartes">
        <div className="carte carte-indicateur">
          <p className="carte-titre">Total enregistrements</p>
          <p className="carte-valeur">{total}</p>
        </div>
        <div className="carte carte-indicateur">
          <p className="carte-titre">Modules intégrés</p>
          <p className="carte-valeur">{modules.length}</p>
        </div>
        {collaborateur ? (
          <div className="carte carte-indicateur carte-texte">
            <p className="carte-titre">Mode collaborateur</p>
            <p className="carte-valeur">{enLigne ? "Wi-Fi synchronisé" : "Hors ligne"}</p>
          </div>
        ) : null}
      </div>
      {sections.map(({ id, Composant }) => (
        // One section that fails leaves the cards and the other sections in place.
        <LimiteErreur key={id} module={`Tableau de bord (${id})`}>
          <Composant
            structure={structure}
            modeFormation={modeFormation}
            largeur={largeur}
            comptages={comptages}
            tablesLues={tablesLues}
            onOuvrirFiche={onOuvrirFiche}
          />
        </LimiteErreur>
      ))}
      <h2>{`Accès rapide aux ${modules.length} modules`}</h2>
      <div className="acces-rapide">
        {modules.map((m) => (
          <button
            key={m.id}
            type="button"
            className="btn btn-secondaire acces-module"
            onClick={() => onOuvrirModule(m.id)}
          >
            <Icone nom={m.icone} taille={24} />
            <span className="acces-module-nom">{etroit ? (m.nomCourt ?? m.nom) : m.nom}</span>
            <span className="badge badge-gris">{comptages[m.id] ?? 0}</span>
          </button>
        ))}
      </div>
    </section>
  );
}
