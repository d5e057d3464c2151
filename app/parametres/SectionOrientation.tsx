// Settings section: the orientation remembered for each kind of printed or exported document.
import { useState } from "react";
import {
  choisirOrientation,
  lireOrientations,
  retablirOrientations,
  SelecteurOrientation,
  type Orientation,
  type TypeDocument,
} from "../documents";

const ORIENTATIONS: { type: TypeDocument; libelle: string; message: string }[] = [
  {
    type: "fiche",
    libelle: "Fiches individuelles",
    message: "Orientation des fiches individuelles enregistrée",
  },
  {
    type: "liste",
    libelle: "États récapitulatifs & tableaux",
    message: "Orientation des états récapitulatifs enregistrée",
  },
  {
    type: "vierge",
    libelle: "Fiches vierges terrain (PDF)",
    message: "Orientation des fiches vierges enregistrée",
  },
];

const nomOrientation = (o: Orientation) => (o === "landscape" ? "Paysage" : "Portrait");

export function SectionOrientation({ info }: { info: (texte: string) => void }) {
  const [orientations, setOrientations] = useState(lireOrientations);
  return (
    <section id="parametres-orientation" className="carte pile protection-section">
      <h2>Orientation par défaut des impressions et exports PDF</h2>
      <p className="muet">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers
        PDF. Vous pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {ORIENTATIONS.map((o) => (
        <div key={o.type} className="pile">
          <h3>{o.libelle}</h3>
          <SelecteurOrientation
            type={o.type}
            orientation={orientations[o.type]}
            onChange={(choix) => {
              setOrientations(choisirOrientation(o.type, choix));
              info(`${o.message} : ${nomOrientation(choix)}.`);
            }}
          />
        </div>
      ))}
      <div>
        <button
          type="button"
          className="btn btn-secondaire"
          onClick={() => {
            setOrientations(retablirOrientations());
            info(
              "Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).",
            );
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </section>
  );
}
