// "Trésorerie des 12 derniers mois": money in and out as bars, the net as a line, drawn in SVG from the
// theme's colours. Each month takes the focus and names its figures; the same figures form a table for
// screen readers.
import { useId, useState } from "react";
import { formaterMontant } from "../core";
import type { MoisTresorerie } from "./regles";

export const TITRE_GRAPHIQUE = "Trésorerie des 12 derniers mois";

/** Round steps for the axis: 1, 2 or 5 times a power of ten, about four of them over the range. */
export function graduations(min: number, max: number): number[] {
  const etendue = Math.max(1, max - min);
  const brut = etendue / 4;
  const puissance = 10 ** Math.floor(Math.log10(brut));
  const pas = [1, 2, 5, 10].map((k) => k * puissance).find((p) => p >= brut) ?? brut;
  const sortie: number[] = [];
  for (let v = Math.floor(min / pas) * pas; v <= max + pas / 2; v += pas) sortie.push(v);
  return sortie;
}

/** "1,5 M", "350 k", "900": short enough for the axis. */
export function montantCourt(v: number): string {
  const abs = Math.abs(v);
  const f = (x: number, u: string) => `${String(Math.round(x * 10) / 10).replace(".", ",")} ${u}`;
  if (abs >= 1e9) return f(v / 1e9, "Md");
  if (abs >= 1e6) return f(v / 1e6, "M");
  if (abs >= 1e3) return f(v / 1e3, "k");
  return String(Math.round(v));
}

const ABREGES = [
  "janv.",
  "févr.",
  "mars",
  "avr.",
  "mai",
  "juin",
  "juil.",
  "août",
  "sept.",
  "oct.",
  "nov.",
  "déc.",
];
const abrege = (m: MoisTresorerie) => ABREGES[m.mois - 1];

export function resumeMoisTresorerie(m: MoisTresorerie, devise: string): string {
  return (
    `${m.libelle} : entrées ${formaterMontant(m.entrees, devise)}, sorties ` +
    `${formaterMontant(m.sorties, devise)}, net ${formaterMontant(m.net, devise)}`
  );
}

export function GraphiqueTresorerie({
  mois,
  devise,
  etroit,
}: {
  mois: readonly MoisTresorerie[];
  devise: string;
  etroit: boolean;
}) {
  const [actif, setActif] = useState<number | null>(null);
  const id = useId();
  const L = etroit ? 360 : 720;
  const H = etroit ? 220 : 260;
  const marge = { g: etroit ? 40 : 60, d: 8, h: 12, b: 30 };
  const echelle = graduations(
    Math.min(0, ...mois.map((m) => m.net)),
    Math.max(0, ...mois.flatMap((m) => [m.entrees, m.sorties, m.net])),
  );
  const bas = echelle[0];
  const haut = echelle[echelle.length - 1] > bas ? echelle[echelle.length - 1] : bas + 1;
  const y = (v: number) => marge.h + ((haut - v) / (haut - bas)) * (H - marge.h - marge.b);
  const pas = (L - marge.g - marge.d) / Math.max(1, mois.length);
  const barre = pas * 0.32;
  const x = (i: number) => marge.g + i * pas;
  const ligneNet = mois.map((m, i) => `${x(i) + pas / 2},${y(m.net)}`).join(" ");

  return (
    <figure className="graphique-tresorerie carte" aria-labelledby={`${id}-titre`}>
      <figcaption>
        <h3 id={`${id}-titre`}>{TITRE_GRAPHIQUE}</h3>
        <span className="legende-graphique" aria-hidden="true">
          <span className="legende-entrees">Entrées</span>
          <span className="legende-sorties">Sorties</span>
          <span className="legende-net">Net</span>
        </span>
      </figcaption>
      <svg
        className="graphique-svg"
        viewBox={`0 0 ${L} ${H}`}
        role="group"
        aria-label={TITRE_GRAPHIQUE}
        onMouseLeave={() => setActif(null)}
      >
        {echelle.map((v) => (
          <g key={v} className={v === 0 ? "axe-zero" : "axe-grille"} aria-hidden="true">
            <line x1={marge.g} x2={L - marge.d} y1={y(v)} y2={y(v)} />
            <text x={marge.g - 6} y={y(v) + 4} textAnchor="end">
              {montantCourt(v)}
            </text>
          </g>
        ))}
        {mois.map((m, i) => (
          <g
            key={`${m.annee}-${m.mois}`}
            className={actif === i ? "mois-graphique actif" : "mois-graphique"}
            tabIndex={0}
            role="img"
            aria-label={resumeMoisTresorerie(m, devise)}
            onMouseEnter={() => setActif(i)}
            onFocus={() => setActif(i)}
            onBlur={() => setActif((a) => (a === i ? null : a))}
          >
            <rect className="zone-mois" x={x(i)} y={marge.h} width={pas} height={H - marge.h - marge.b} />
            <rect
              className="barre-entrees"
              x={x(i) + pas / 2 - barre}
              y={y(m.entrees)}
              width={barre}
              height={Math.max(0, y(0) - y(m.entrees))}
            />
            <rect
              className="barre-sorties"
              x={x(i) + pas / 2}
              y={y(m.sorties)}
              width={barre}
              height={Math.max(0, y(0) - y(m.sorties))}
            />
            {!etroit || i % 2 === 1 ? (
              <text className="etiquette-mois" x={x(i) + pas / 2} y={H - 10} textAnchor="middle">
                {abrege(m)}
              </text>
            ) : null}
          </g>
        ))}
        <polyline className="ligne-net" points={ligneNet} aria-hidden="true" />
        {mois.map((m, i) => (
          <circle
            key={`${m.annee}-${m.mois}`}
            className="point-net"
            cx={x(i) + pas / 2}
            cy={y(m.net)}
            r={actif === i ? 5 : 3.5}
            aria-hidden="true"
          />
        ))}
      </svg>
      <p className="infobulle-graphique muet" aria-hidden="true">
        {actif !== null && mois[actif]
          ? resumeMoisTresorerie(mois[actif], devise)
          : "Survolez ou parcourez les mois au clavier pour lire leurs montants."}
      </p>
      {/* A table keeps its own width whatever the box says: the wrapper does the hiding. */}
      <div className="visuellement-cache">
        <table>
          <caption>{TITRE_GRAPHIQUE}</caption>
          <thead>
            <tr>
              <th scope="col">Mois</th>
              <th scope="col">Entrées</th>
              <th scope="col">Sorties</th>
              <th scope="col">Net</th>
            </tr>
          </thead>
          <tbody>
            {mois.map((m) => (
              <tr key={`${m.annee}-${m.mois}`}>
                <th scope="row">{m.libelle}</th>
                <td>{formaterMontant(m.entrees, devise)}</td>
                <td>{formaterMontant(m.sorties, devise)}</td>
                <td>{formaterMontant(m.net, devise)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </figure>
  );
}
