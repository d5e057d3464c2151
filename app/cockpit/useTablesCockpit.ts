// The cockpit's records, read from its source and read again whenever the trigger changes.
import { useEffect, useState } from "react";
import type { TablesCockpit } from "./regles";
import type { SourceCockpit } from "./source";

/** Performance marks around a read and the drawing that follows it (read by the benchmarks). */
export const MARQUE_LECTURE = "vantro-cockpit-lu";
export const MESURE_DESSIN = "vantro-cockpit-dessine";

export interface EtatTablesCockpit {
  tables: TablesCockpit | null;
  /** The moment of the read: "this month" and "late" are judged against it. */
  maintenant: Date;
  erreur: string;
}

/** `source` null: a read made elsewhere is under way; what is shown stays until it comes. */
export function useTablesCockpit(source: SourceCockpit | null, declencheur: unknown): EtatTablesCockpit {
  const [etat, setEtat] = useState<EtatTablesCockpit>(() => ({
    tables: null,
    maintenant: new Date(),
    erreur: "",
  }));
  useEffect(() => {
    if (!source) return;
    let annule = false;
    source().then(
      (tables) => {
        if (annule) return;
        performance.mark?.(MARQUE_LECTURE);
        setEtat({ tables, maintenant: new Date(), erreur: "" });
      },
      (e: unknown) => {
        if (annule) return;
        const detail = e instanceof Error ? e.message : String(e);
        setEtat((a) => ({ ...a, erreur: `Lecture des données impossible : ${detail}` }));
      },
    );
    return () => {
      annule = true;
    };
  }, [source, declencheur]);
  return etat;
}

/** Called once the figures of a read are on screen. */
export function mesurerDessin(): void {
  try {
    performance.measure?.(MESURE_DESSIN, MARQUE_LECTURE);
  } catch {
    // No mark yet (or no performance timeline): nothing to measure.
  }
}
