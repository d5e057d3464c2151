import { tablePays } from "../core";

/** Country picker shared by the wizard and the settings: "{nom} ({indicatif} — {deviseAffichee})". */
export function ListePays({
  id,
  valeur,
  onChange,
}: {
  id: string;
  valeur: string;
  onChange: (code: string) => void;
}) {
  return (
    <select id={id} className="champ" value={valeur} onChange={(e) => onChange(e.target.value)}>
      {tablePays.map((p) => (
        <option key={p.code} value={p.code}>
          {`${p.nom} (${p.indicatif} — ${p.deviseAffichee})`}
        </option>
      ))}
    </select>
  );
}
