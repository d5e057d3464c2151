// The list's selection: record ids, kept across search, filter and sort changes.
import { useState } from "react";
import type { Fiche } from "../core";

export function useSelection() {
  const [selection, setSelection] = useState<Set<string>>(new Set());
  return {
    selection,
    vider: () => setSelection(new Set()),
    basculer: (id: string) =>
      setSelection((s) => {
        const n = new Set(s);
        if (n.has(id)) n.delete(id);
        else n.add(id);
        return n;
      }),
    /** "Tout sélectionner": every visible record, or nothing when all of them were already selected. */
    toutSelectionner: (visibles: readonly Fiche[]) =>
      setSelection(
        visibles.length > 0 && selection.size === visibles.length
          ? new Set()
          : new Set(visibles.map((f) => f.id)),
      ),
    retirer: (ids: readonly string[]) =>
      setSelection((s) => new Set([...s].filter((id) => !ids.includes(id)))),
  };
}
