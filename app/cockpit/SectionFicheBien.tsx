// A property's sheet: its net return for the current year, by the same rule as the report, and its latest
// receipts, works and taxes. Registered on the properties module through its sheet sections.
import { useEffect, useMemo, useState } from "react";
import { catalogue, cleTriDate, formaterMontant, type Fiche, type ValeursFiche } from "../core";
import type { ContexteModule, ExtensionModule } from "../modules";
import {
  formaterPourcentage,
  MODULE_BIENS,
  rentabiliteDuBien,
  TABLE_LOYERS,
  TABLE_TAXES,
  TABLE_TRAVAUX,
  tablesRetenues,
  type TablesCockpit,
} from "./regles";
import "./cockpit.css";

export const DERNIERES_LIGNES = 3;

interface Colonnes {
  titre: string;
  table: string;
  date: string;
  lignes: (f: ValeursFiche, devise: string) => string[];
}

const texte = (v: unknown) => (v === undefined || v === null ? "" : String(v));

const LISTES: Colonnes[] = [
  {
    titre: "Dernières quittances",
    table: TABLE_LOYERS,
    date: "date_echeance",
    lignes: (f, d) => [
      texte(f.reference_loyer),
      texte(f.date_echeance),
      texte(f.locataire_nom),
      `encaissé ${formaterMontant(f.montant_verse, d)}, reste ${formaterMontant(f.reste_a_payer, d)}`,
    ],
  },
  {
    titre: "Derniers travaux",
    table: TABLE_TRAVAUX,
    date: "date_intervention",
    lignes: (f, d) => [
      texte(f.reference_travaux),
      texte(f.date_intervention),
      texte(f.corps_etat),
      `coût ${formaterMontant(f.montant_total, d)}, solde ${formaterMontant(f.reste_a_payer, d)}`,
    ],
  },
  {
    titre: "Dernières taxes et assurances",
    table: TABLE_TAXES,
    date: "date_limite",
    lignes: (f, d) => [
      texte(f.reference_taxe),
      texte(f.date_limite),
      texte(f.type_obligation),
      `exigé ${formaterMontant(f.montant_attendu, d)}, reste ${formaterMontant(f.reste_a_payer, d)}`,
    ],
  },
];

/** The property's records of one store, newest date first, the first few. */
export function dernieresDuBien(
  fiches: readonly ValeursFiche[],
  codeBien: string,
  cleDate: string,
): ValeursFiche[] {
  return fiches
    .filter((f) => texte(f.code_bien).trim() === codeBien)
    .sort((a, b) => cleTriDate(texte(b[cleDate])).localeCompare(cleTriDate(texte(a[cleDate]))))
    .slice(0, DERNIERES_LIGNES);
}

function SectionBien({ fiche, ctx }: { fiche: Fiche; ctx: ContexteModule }) {
  const [tables, setTables] = useState<TablesCockpit | null>(null);
  const { lireTable, fiches } = ctx;
  useEffect(() => {
    let annule = false;
    // The screen's own read: training records in training mode, a collaborator's copy in their browser.
    Promise.all(catalogue.map((m) => lireTable(m.table).catch((): Fiche[] => [])))
      .then((lues) => {
        if (!annule) setTables(Object.fromEntries(catalogue.map((m, i) => [m.table, lues[i]])));
      })
      .catch(() => undefined);
    return () => {
      annule = true;
    };
  }, [lireTable, fiches]);

  const annee = new Date().getFullYear();
  const code = texte(fiche.code_bien).trim();
  const retenues = useMemo(() => (tables ? tablesRetenues(tables) : null), [tables]);
  if (!tables || !retenues) return <p className="muet">Calcul de la rentabilité du bien…</p>;
  const l = rentabiliteDuBien(tables, code, annee);
  const d = ctx.devise;
  const chiffres: [string, string][] = [
    ["Loyers encaissés", formaterMontant(l.loyers, d)],
    ["Travaux", formaterMontant(l.travaux, d)],
    ["Taxes & assurances", formaterMontant(l.taxes, d)],
    ["Autres flux", formaterMontant(l.autres, d)],
    ["Résultat net", formaterMontant(l.net, d)],
    ["Valeur estimée", formaterMontant(l.valeur, d)],
    ["Rendement net", formaterPourcentage(l.rendement)],
  ];
  return (
    <section className="section-fiche-bien pile" aria-label={`Rentabilité ${annee} du bien`}>
      <h3>{`Rentabilité ${annee}`}</h3>
      <dl className="fiche-grille">
        {chiffres.map(([libelle, valeur]) => (
          <div key={libelle} className="fiche-item">
            <dt className="muet">{libelle}</dt>
            <dd>
              <strong>{valeur}</strong>
            </dd>
          </div>
        ))}
      </dl>
      {LISTES.map((liste) => {
        const dernieres = dernieresDuBien(retenues[liste.table] ?? [], code, liste.date);
        return (
          <div key={liste.table} className="liste-cockpit">
            <h4>{liste.titre}</h4>
            {dernieres.length === 0 ? (
              <p className="muet">Aucune fiche pour ce bien.</p>
            ) : (
              <ul>
                {dernieres.map((f, i) => (
                  <li key={texte(f.id) || i} className="ligne-cockpit">
                    {liste.lignes(f, d).map((c, j) => (
                      <span key={j} className={j === 0 ? "ligne-cockpit-titre" : undefined}>
                        {c}
                      </span>
                    ))}
                  </li>
                ))}
              </ul>
            )}
          </div>
        );
      })}
    </section>
  );
}

export const extensionBienCockpit: ExtensionModule = {
  id: "cockpit-rentabilite-bien",
  module: MODULE_BIENS,
  sectionsFiche: [
    {
      id: "rentabilite-bien",
      rendre: (fiche, ctx) => <SectionBien fiche={fiche} ctx={ctx} />,
    },
  ],
};
