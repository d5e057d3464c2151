// "Annuler" and the primary button of the rent cycle's dialogs, both held while the work runs.
import type { ReactNode } from "react";
import { Icone } from "../ui";

export function ActionsDialogue({
  enCours,
  fermer,
  onValider,
  desactive = false,
  icone,
  children,
}: {
  enCours: boolean;
  fermer: () => void;
  onValider: () => void;
  desactive?: boolean;
  icone?: string;
  children: ReactNode;
}) {
  return (
    <>
      <button type="button" className="btn btn-secondaire" disabled={enCours} onClick={fermer}>
        Annuler
      </button>
      <button type="button" className="btn btn-primaire" disabled={enCours || desactive} onClick={onValider}>
        {icone ? <Icone nom={icone} /> : null} {children}
      </button>
    </>
  );
}
