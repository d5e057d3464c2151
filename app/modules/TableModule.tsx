// The list's table: full on desktop, compact with a totals row on phones. Only rows near the view are drawn.
import { useRef, type ReactNode } from "react";
import { estChampMontant, formaterMontant, type DefinitionModule, type Fiche } from "../core";
import { ID_ENTETE, INFOBULLES_ENTETE, type AlignementTableau } from "../documents";
import { Icone } from "../ui";
import { cleAffichage } from "./formulaire";
import { useFenetreLignes } from "./fenetreLignes";
import {
  champsParCle,
  colonnesCompactes,
  couleurStatut,
  texteDetail,
  totauxCompacts,
  type Alignement,
  type Sens,
} from "./liste";

export interface ProprietesTableModule {
  config: DefinitionModule;
  visibles: Fiche[];
  devise: string;
  telephone: boolean;
  selection: Set<string>;
  triColonne: string;
  triSens: Sens;
  peutEcrire: boolean;
  onTrier: (cle: string) => void;
  onBasculerSelection: (id: string) => void;
  onToutSelectionner: () => void;
  onOuvrir: (fiche: Fiche) => void;
  onModifier: (fiche: Fiche) => void;
  onActionsLigne: (fiche: Fiche) => void;
  /** The cell alignment mode and the module's table layout; with the mode on, phones get the full table. */
  alignement?: AlignementTableau;
  /** The module's extensions add row actions: the full table opens the row's action sheet too. */
  actionsEnPlus?: boolean;
  /** Row actions shown as buttons on the row itself (the rent's "Encaisser"). */
  actionsVisibles?: (fiche: Fiche) => ReactNode;
}

export function BadgeStatut({ valeur, petit }: { valeur: unknown; petit?: boolean }) {
  return (
    <span className={`badge badge-${couleurStatut(valeur)}${petit ? " badge-petit" : ""}`}>
      {String(valeur)}
    </span>
  );
}

const enTexte = (v: unknown) => (v === undefined || v === null ? "" : String(v));

interface Colonne {
  cle: string;
  entete: string;
  alignement: Alignement;
  estMontant: boolean;
  estStatut: boolean;
  /** Field kind, for the default alignment of the full table. */
  type?: string;
  /** Fields read on a second line of the cell (phones). */
  detail?: string[];
}

/**
 * An amount kept on one line, or on a phone's narrow column with the currency allowed on a second line:
 * "110 000 FCFA" rather than "110 000 F…". The text stays the same.
 */
function Montant({ texte, coupable }: { texte: string; coupable: boolean }) {
  const espace = texte.lastIndexOf(" ");
  if (!coupable || espace < 0) return <span className="montant">{texte}</span>;
  return (
    <>
      <span className="montant">{texte.slice(0, espace)}</span>{" "}
      <span className="montant">{texte.slice(espace + 1)}</span>
    </>
  );
}

/** A cell's content: example mark on the first column, status badge, amount or plain text. */
function contenuCellule(f: Fiche, c: Colonne, marqueExemple: string | null, devise: string, petit: boolean) {
  const v = f[c.cle];
  const detail = texteDetail(f, c.detail);
  return (
    <>
      {marqueExemple && f.est_exemple ? (
        <span className="badge badge-gris badge-petit">{marqueExemple}</span>
      ) : null}
      {c.estStatut && enTexte(v) ? (
        <BadgeStatut valeur={v} petit={petit} />
      ) : c.estMontant ? (
        <Montant texte={formaterMontant(v, devise)} coupable={petit} />
      ) : (
        enTexte(v)
      )}
      {detail ? <span className="cellule-detail">{detail}</span> : null}
    </>
  );
}

/** Stands in for the rows that are not drawn, so the scroll height stays that of the whole list. */
function Espace({ lignes, hauteur }: { lignes: number; hauteur: number }) {
  return lignes > 0 ? <tr aria-hidden="true" style={{ height: lignes * hauteur }} /> : null;
}

export function TableModule(p: ProprietesTableModule) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const { debut, fin, hauteurLigne } = useFenetreLignes(p.visibles.length, corps);
  const champs = champsParCle(p.config);
  const a = p.alignement;
  const compact = p.telephone && !a?.actif;
  const colonnes: Colonne[] = compact
    ? colonnesCompactes(p.config)
    : p.config.colonnes.slice(0, 6).map((cle) => {
        const c = champs.get(cle);
        return {
          cle,
          entete: c?.libelle ?? cle,
          alignement: c && estChampMontant(cle, c.type) ? "droite" : "gauche",
          estMontant: c ? estChampMontant(cle, c.type) : false,
          estStatut: c?.type === "statut",
          type: c?.type ?? "texte",
        };
      });
  const totaux = compact ? totauxCompacts(colonnesCompactes(p.config), p.visibles) : null;
  const marque = (sens: Sens) =>
    compact ? (sens === "asc" ? " ▲" : " ▼") : sens === "asc" ? " [A-Z]" : " [Z-A]";

  // Full table: each header and cell carries its resolved layout; in the mode a click targets it, and outside
  // it a double click targets it and turns the mode on.
  const miseEnPage = (id: string, c: Colonne) =>
    compact || !a
      ? { className: `aligne-${c.alignement}` }
      : {
          style: a.styleCellule(id, c.cle, c.type ?? "texte"),
          className: a.estCible(id, c.cle) ? "cellule-ciblee" : undefined,
          onDoubleClick: () => a.doubleCliquer(id, c.cle),
        };

  const ligne = (f: Fiche): ReactNode => (
    <tr key={f.id} data-ligne="">
      <td className="colonne-case">
        <input
          type="checkbox"
          aria-label={`Sélectionner ${cleAffichage(f)}`}
          checked={p.selection.has(f.id)}
          onChange={() => p.onBasculerSelection(f.id)}
        />
      </td>
      {colonnes.map((c, i) => {
        const mep = miseEnPage(f.id, c);
        return (
          <td
            key={c.cle}
            {...mep}
            className={[
              mep.className,
              "cellule-coupee",
              compact && c.estMontant ? "cellule-montant" : "",
              c.type === "date" ? "cellule-date" : "",
            ]
              .filter(Boolean)
              .join(" ")}
            title={
              compact && !c.estMontant
                ? [enTexte(f[c.cle]), texteDetail(f, c.detail)].filter(Boolean).join(" — ")
                : undefined
            }
            onClick={
              compact ? () => p.onOuvrir(f) : a?.actif ? () => a.cliquerCellule(f.id, c.cle) : undefined
            }
          >
            {contenuCellule(f, c, i === 0 ? (compact ? "EX" : "EXEMPLE") : null, p.devise, compact)}
          </td>
        );
      })}
      {compact ? (
        // On a phone the row keeps one "⋮": its sheet holds every action, so the row stays on screen.
        <td className="cellule-actions-compacte">
          <button
            type="button"
            className="btn btn-discret btn-icone"
            aria-label={`Actions pour ${cleAffichage(f)}`}
            onClick={() => p.onActionsLigne(f)}
          >
            ⋮
          </button>
        </td>
      ) : (
        <td className={p.actionsEnPlus ? "cellule-actions cellule-actions-plus" : "cellule-actions"}>
          <button type="button" className="btn btn-secondaire" onClick={() => p.onOuvrir(f)}>
            Ouvrir
          </button>
          {p.peutEcrire ? (
            <button
              type="button"
              className="btn btn-discret btn-icone"
              aria-label="Modifier"
              title="Modifier"
              onClick={() => p.onModifier(f)}
            >
              <Icone nom="crayon" />
            </button>
          ) : null}
          {p.actionsVisibles?.(f)}
          {p.actionsEnPlus ? (
            <button
              type="button"
              className="btn btn-discret btn-icone"
              aria-label={`Actions pour ${cleAffichage(f)}`}
              title="Autres actions"
              onClick={() => p.onActionsLigne(f)}
            >
              ⋯
            </button>
          ) : null}
        </td>
      )}
    </tr>
  );

  return (
    <div className="tableau-defilant">
      <table className={compact ? "tableau tableau-compact" : "tableau tableau-module"}>
        <thead>
          <tr>
            <th className="colonne-case">
              <input
                type="checkbox"
                aria-label="Tout sélectionner"
                title="Tout sélectionner"
                checked={p.visibles.length > 0 && p.selection.size === p.visibles.length}
                onChange={p.onToutSelectionner}
              />
            </th>
            {colonnes.map((c) => (
              <th
                key={c.cle}
                {...miseEnPage(ID_ENTETE, c)}
                aria-sort={
                  p.triColonne === c.cle ? (p.triSens === "asc" ? "ascending" : "descending") : undefined
                }
              >
                <button
                  type="button"
                  className="entete-tri"
                  title={
                    compact ? undefined : a?.actif ? INFOBULLES_ENTETE.alignement : INFOBULLES_ENTETE.tri
                  }
                  onClick={(e) => {
                    if (a?.actif && !compact) a.cliquerEntete(c.cle);
                    // The second click of a double click (which targets the column) does not sort again.
                    else if (e.detail < 2) p.onTrier(c.cle);
                  }}
                >
                  {c.entete}
                  {p.triColonne === c.cle ? marque(p.triSens) : ""}
                </button>
              </th>
            ))}
            {compact ? <th aria-label="Actions">⋮</th> : <th>Actions</th>}
          </tr>
        </thead>
        <tbody ref={corps}>
          <Espace lignes={debut} hauteur={hauteurLigne} />
          {p.visibles.slice(debut, fin).map(ligne)}
          <Espace lignes={p.visibles.length - fin} hauteur={hauteurLigne} />
        </tbody>
        {totaux ? (
          <tfoot>
            <tr className="ligne-totaux">
              <td colSpan={2}>{`Total (${p.visibles.length})`}</td>
              {colonnes.slice(1).map((c, i) => (
                <td key={c.cle} className={`aligne-${c.alignement}`}>
                  {totaux[i + 1] === null ? "" : formaterMontant(totaux[i + 1], p.devise)}
                </td>
              ))}
              <td />
            </tr>
          </tfoot>
        ) : null}
      </table>
    </div>
  );
}
