// The module screen's list view: indicators, search and status filter, the selection bar, the empty
// states and the table itself.
import { formaterMontant, type DefinitionModule, type Fiche } from "../core";
import type { Permissions } from "../comptes/roles";
import { BarreAlignement, type AlignementTableau, type DocumentsModule } from "../documents";
import { Icone } from "../ui";
import type { ContexteModule } from "./extensions";
import { champStatut, entreeIndicateurs, TOUS, type Sens } from "./liste";
import { TableModule } from "./TableModule";
import { BoutonsActionsFiche, type ExtensionsEcran } from "./useExtensionsModule";
import type { ListeModule } from "./useListeModule";
import type { useSelection } from "./useSelection";

export interface ProprietesVueListe {
  config: DefinitionModule;
  devise: string;
  droits: Permissions;
  telephone: boolean;
  liste: ListeModule;
  selection: ReturnType<typeof useSelection>;
  alignement: AlignementTableau;
  docs: DocumentsModule;
  ext: ExtensionsEcran;
  ctx: ContexteModule;
  onNouveau: () => void;
  onOuvrir: (fiche: Fiche) => void;
  onModifier: (fiche: Fiche) => void;
  onSupprimer: (ids: string[], libelle: string) => void;
  /** Opens (or closes, on the same record) the row action sheet. */
  onActionsLigne: (fiche: Fiche) => void;
}

function Indicateurs({
  config,
  devise,
  visibles,
}: {
  config: DefinitionModule;
  devise: string;
  visibles: Fiche[];
}) {
  const entree = entreeIndicateurs(visibles);
  return (
    <div className="grille-cartes indicateurs-module">
      {config.indicateurs.map((ind) => {
        const v = ind.formule(entree);
        return (
          <div key={ind.libelle} className="carte indicateur">
            <span className="muet">{ind.libelle}</span>
            <strong>
              {ind.estMontant ? formaterMontant(v, devise) : `${v}${ind.unite ? ` ${ind.unite}` : ""}`}
            </strong>
          </div>
        );
      })}
    </div>
  );
}

export function VueListe(p: ProprietesVueListe) {
  const { config, devise, droits, liste, selection, alignement, ext } = p;
  const { fiches, visibles, chargement, vue, changerVue } = liste;
  const statut = champStatut(config);
  const choisies = selection.selection;
  const selectionVisible = visibles.filter((f) => choisies.has(f.id));

  return (
    <>
      <Indicateurs config={config} devise={devise} visibles={visibles} />

      <div className="barre-liste">
        <input
          type="search"
          className="champ recherche-module"
          aria-label={`Rechercher dans ${config.nom}`}
          placeholder="Rechercher…"
          value={vue.recherche}
          onChange={(e) => changerVue({ recherche: e.target.value })}
        />
        {statut ? (
          <select
            className="champ"
            aria-label="Filtrer par statut"
            value={vue.filtreStatut}
            onChange={(e) => changerVue({ filtreStatut: e.target.value })}
          >
            <option value={TOUS}>Tous</option>
            {(statut.options ?? []).map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        ) : null}
        {droits.peutEcrire ? (
          <button
            type="button"
            className="btn btn-primaire btn-ajouter"
            aria-label={`Ajouter ${config.objetCentral}`}
            title={`Ajouter ${config.objetCentral}`}
            onClick={p.onNouveau}
          >
            +
          </button>
        ) : null}
      </div>

      {choisies.size > 0 ? (
        <div className="barre-selection">
          {droits.peutSupprimer ? (
            <button
              type="button"
              className="btn btn-destructif"
              onClick={() => p.onSupprimer([...choisies], `${choisies.size} élément(s) sélectionné(s)`)}
            >
              <Icone nom="corbeille" /> {`Supprimer (${choisies.size})`}
            </button>
          ) : null}
          {/* Only the selected records the list shows, in its order; none shown, nothing to export. */}
          <button
            type="button"
            className="btn btn-secondaire"
            disabled={selectionVisible.length === 0}
            onClick={() => void p.docs.exporterSelection(selectionVisible)}
          >
            <Icone nom="exporter" /> Exporter PDF sélection
          </button>
        </div>
      ) : null}

      {chargement ? <div className="carte">Chargement des données locales...</div> : null}

      {!chargement && visibles.length === 0 ? (
        fiches.length === 0 ? (
          <div className="carte vide-module">
            <p>{`Aucun élément enregistré dans ${config.nom}.`}</p>
            {droits.peutEcrire ? (
              <button type="button" className="btn btn-primaire" onClick={p.onNouveau}>
                <Icone nom="ajouter" /> Créer le premier élément
              </button>
            ) : null}
          </div>
        ) : (
          <div className="carte vide-module">
            <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
            <button
              type="button"
              className="btn btn-secondaire"
              onClick={() => changerVue({ recherche: "", filtreStatut: TOUS })}
            >
              Effacer les filtres
            </button>
          </div>
        )
      ) : null}

      {visibles.length > 0 && alignement.actif ? (
        <BarreAlignement alignement={alignement} module={config} fiches={visibles} />
      ) : null}

      {visibles.length > 0 ? (
        <TableModule
          alignement={alignement}
          config={config}
          visibles={visibles}
          devise={devise}
          telephone={p.telephone}
          selection={choisies}
          triColonne={vue.triColonne}
          triSens={vue.triSens}
          peutEcrire={droits.peutEcrire}
          onTrier={(cle) =>
            changerVue({
              triColonne: cle,
              triSens: (vue.triColonne === cle ? (vue.triSens === "asc" ? "desc" : "asc") : "asc") as Sens,
            })
          }
          onBasculerSelection={selection.basculer}
          onToutSelectionner={() => selection.toutSelectionner(visibles)}
          actionsEnPlus={ext.actionsLigne.length + ext.documentsFiche.length > 0}
          actionsVisibles={(f) => (
            <BoutonsActionsFiche
              ext={ext}
              actions={ext.actionsLigne.filter((a) => a.surLaLigne)}
              fiche={f}
              ctx={p.ctx}
            />
          )}
          onOuvrir={p.onOuvrir}
          onModifier={p.onModifier}
          onActionsLigne={p.onActionsLigne}
        />
      ) : null}
    </>
  );
}
