// "Rentabilité par bien": the year's net return of every property, with its totals, as A4 PDF and CSV.
import { useEffect, useMemo, useState } from "react";
import { catalogue } from "../core";
import { useDepot } from "../depot";
import {
  enregistrerFichier,
  exporterPdf,
  messageExportPdf,
  texteVersBase64,
  type ProfilDocument,
} from "../documents";
import type { StructureHebergee } from "../ui/contrats";
import { BarreMessage, Icone, type TypeMessage } from "../ui";
import {
  celluleRentabilite,
  csvRentabilite,
  ENTETES_RENTABILITE,
  libelleTotaux,
  nomFichierRentabilite,
  phraseDepots,
  requeteRentabilite,
} from "./documentsRentabilite";
import { anneesDisponibles, NOTE_COMPTAGE, rentabiliteParBien } from "./regles";
import { sourceDepot } from "./source";
import { mesurerDessin, useTablesCockpit } from "./useTablesCockpit";
import "./cockpit.css";

export interface ProprietesEcranRentabilite {
  structure: StructureHebergee;
  largeur: number;
  onOuvrirModule: (moduleId: string) => void;
}

export function EcranRentabilite({ structure, onOuvrirModule }: ProprietesEcranRentabilite) {
  const depot = useDepot();
  const source = useMemo(() => sourceDepot(depot), [depot]);
  // Read again when the records change from outside (a collaborator's snapshot after a pull).
  const [changements, setChangements] = useState(0);
  useEffect(() => depot.ecouter(() => setChangements((n) => n + 1)), [depot]);
  const { tables, maintenant, erreur } = useTablesCockpit(source, changements);
  const [annee, setAnnee] = useState(() => new Date().getFullYear());
  const [message, setMessage] = useState<{ texte: string; type: TypeMessage } | null>(null);
  const devise = structure.devise;
  const rapport = useMemo(() => (tables ? rentabiliteParBien(tables, annee) : null), [tables, annee]);
  const annees = useMemo(
    () => (tables ? anneesDisponibles(tables, maintenant) : [annee]),
    [tables, maintenant, annee],
  );
  const profil = structure as ProfilDocument;
  useEffect(() => {
    if (rapport) mesurerDessin();
  }, [rapport]);

  async function exporterPdfRapport() {
    if (!rapport) return;
    try {
      const r = await exporterPdf(requeteRentabilite(rapport, profil), nomFichierRentabilite(annee, "pdf"));
      setMessage({ texte: messageExportPdf(r, "landscape"), type: r.ok ? "succes" : "erreur" });
    } catch (erreurExport) {
      setMessage({ texte: messageExportPdf({ erreur: erreurExport }, "landscape"), type: "erreur" });
    }
  }

  async function exporterCsvRapport() {
    if (!rapport) return;
    const r = await enregistrerFichier(
      nomFichierRentabilite(annee, "csv"),
      "text/csv;charset=utf-8",
      texteVersBase64(csvRentabilite(rapport)),
      false,
    );
    setMessage(
      r.ok
        ? { texte: `${rapport.lignes.length + 1} ligne(s) CSV exportée(s). ${r.message}`, type: "succes" }
        : { texte: r.message, type: "erreur" },
    );
  }

  const vide = rapport !== null && rapport.lignes.length === 0;
  return (
    // The frame gives the screen its title heading.
    <section className="rapport-rentabilite pile" aria-label="Rentabilité par bien">
      <div className="rapport-outils">
        <label className="champ-annee">
          <span className="libelle">Année</span>
          <select className="champ" value={annee} onChange={(e) => setAnnee(Number(e.target.value))}>
            {annees.map((a) => (
              <option key={a} value={a}>
                {a}
              </option>
            ))}
          </select>
        </label>
        <button
          type="button"
          className="btn btn-primaire"
          disabled={!rapport || vide}
          onClick={() => void exporterPdfRapport()}
        >
          <Icone nom="exporter" /> Exporter PDF
        </button>
        <button
          type="button"
          className="btn btn-secondaire"
          disabled={!rapport || vide}
          onClick={() => void exporterCsvRapport()}
        >
          <Icone nom="exporter" /> CSV
        </button>
      </div>
      <BarreMessage
        message={erreur || message?.texte}
        type={erreur ? "erreur" : message?.type}
        onFermer={() => setMessage(null)}
      />
      {!rapport ? (
        erreur ? null : (
          <p className="muet">Calcul de la rentabilité…</p>
        )
      ) : vide ? (
        <div className="carte pile">
          <p>
            Aucun bien enregistré. Ajoutez vos biens, puis leurs loyers, travaux et taxes : leur rentabilité
            s&apos;affichera ici, année par année.
          </p>
          <div className="rangee">
            <button
              type="button"
              className="btn btn-primaire"
              onClick={() => onOuvrirModule(catalogue[0].id)}
            >
              <Icone nom={catalogue[0].icone} /> Ouvrir « {catalogue[0].nom} »
            </button>
          </div>
        </div>
      ) : (
        <div className="tableau-defilant">
          <table className="tableau">
            <caption className="visuellement-cache">{`Rentabilité par bien en ${annee}`}</caption>
            <thead>
              <tr>
                {ENTETES_RENTABILITE.map((e, i) => (
                  <th key={e} scope="col" className={i < 2 ? undefined : "aligne-droite"}>
                    {e}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rapport.lignes.map((l) => (
                <tr key={l.codeBien}>
                  {celluleRentabilite(l, devise).map((c, i) => (
                    <td
                      key={ENTETES_RENTABILITE[i]}
                      className={
                        [i < 2 ? "" : "aligne-droite", i === 6 && l.net < 0 ? "rendement-negatif" : ""]
                          .filter(Boolean)
                          .join(" ") || undefined
                      }
                    >
                      {c}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
            <tfoot>
              <tr className="ligne-totaux">
                <th scope="row">{libelleTotaux(rapport)}</th>
                {celluleRentabilite(rapport.totaux, devise)
                  .slice(1)
                  .map((c, i) => (
                    <td key={ENTETES_RENTABILITE[i + 1]} className={i === 0 ? undefined : "aligne-droite"}>
                      {c}
                    </td>
                  ))}
              </tr>
            </tfoot>
          </table>
        </div>
      )}
      {rapport && !vide ? (
        <p className="depots-garantie" aria-label="Dépôts de garantie détenus">
          {phraseDepots(rapport, devise)}
        </p>
      ) : null}
      <p className="note-comptage muet">{NOTE_COMPTAGE}</p>
    </section>
  );
}
