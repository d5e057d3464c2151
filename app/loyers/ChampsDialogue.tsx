// The fields and rows the rent cycle's dialogs share: an amount typed with its digits grouped, a date
// "JJ/MM/AAAA", the payment mode, the error line, and the row shown once the work is done (close, or save
// its document).
import type { ReactNode } from "react";
import { afficherNombre, lireNombreSaisi } from "../core";

export function ChampMontant({
  libelle,
  valeur,
  onChange,
}: {
  libelle: string;
  valeur: number | "";
  onChange: (v: number | "") => void;
}) {
  return (
    <label className="champ-boite">
      <span className="libelle">{libelle}</span>
      <input
        className="champ"
        inputMode="numeric"
        value={afficherNombre(valeur, "montant", false)}
        onChange={(e) => onChange(lireNombreSaisi(e.target.value, false))}
      />
    </label>
  );
}

export function ChampDate({
  libelle,
  valeur,
  onChange,
}: {
  libelle: string;
  valeur: string;
  onChange: (v: string) => void;
}) {
  return (
    <label className="champ-boite">
      <span className="libelle">{libelle}</span>
      <input
        className="champ"
        placeholder="JJ/MM/AAAA"
        value={valeur}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

export function ChampModeReglement({
  modes,
  valeur,
  onChange,
}: {
  modes: readonly string[];
  valeur: string;
  onChange: (v: string) => void;
}) {
  return (
    <label className="champ-boite">
      <span className="libelle">Mode de règlement</span>
      <select className="champ" value={valeur} onChange={(e) => onChange(e.target.value)}>
        {modes.map((m) => (
          <option key={m} value={m}>
            {m}
          </option>
        ))}
      </select>
    </label>
  );
}

export function ErreurDialogue({ erreur }: { erreur: string }) {
  return erreur ? (
    <p role="alert" className="erreur-champ">
      {erreur}
    </p>
  ) : null;
}

/** Once the work is done: "Fermer", and the document it gives, both held while the document is made. */
export function ActionsTerminees({
  enCours,
  fermer,
  onDocument,
  children,
}: {
  enCours: boolean;
  fermer: () => void;
  onDocument: () => void;
  children: ReactNode;
}) {
  return (
    <>
      <button type="button" className="btn btn-secondaire" disabled={enCours} onClick={fermer}>
        Fermer
      </button>
      <button type="button" className="btn btn-primaire" disabled={enCours} onClick={onDocument}>
        {children}
      </button>
    </>
  );
}
