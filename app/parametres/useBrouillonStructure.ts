// The settings screen's working copy of the organisation profile. Typed values stay on this screen until
// they are saved; only a saved profile is handed to the application (dashboard title, documents).
import { useEffect, useRef, useState } from "react";
import type { Structure } from "../core/structure";

/** True when the two profiles differ in any value (images compared by their data URL). */
export function structuresDifferentes(a: Structure, b: Structure): boolean {
  const ra = a as unknown as Record<string, unknown>;
  const rb = b as unknown as Record<string, unknown>;
  return [...new Set([...Object.keys(ra), ...Object.keys(rb)])].some((k) => ra[k] !== rb[k]);
}

export function useBrouillonStructure(enregistree: Structure, publier: (s: Structure) => void) {
  const [structure, setStructure] = useState(enregistree);
  const courante = useRef(enregistree);
  // The profile this screen last handed to the application: its echo through the props must not reset the copy.
  const publiee = useRef(enregistree);

  useEffect(() => {
    if (enregistree === publiee.current) return;
    publiee.current = enregistree;
    courante.current = enregistree;
    setStructure(enregistree);
  }, [enregistree]);

  function modifier(changement: Partial<Structure> | ((s: Structure) => Structure)): Structure {
    const s =
      typeof changement === "function"
        ? changement(courante.current)
        : { ...courante.current, ...changement };
    courante.current = s;
    setStructure(s);
    return s;
  }

  /** A profile now stored goes to the application; a restored one also replaces the copy. */
  function enregistrer(s: Structure, remplacerCopie = false) {
    if (remplacerCopie) {
      courante.current = s;
      setStructure(s);
    }
    publiee.current = s;
    publier(s);
  }

  return { structure, courante, modifier, enregistrer, sale: structuresDifferentes(structure, enregistree) };
}
