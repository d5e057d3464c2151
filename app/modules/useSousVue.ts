// Which part of the module screen shows (the list, the record form or a record's sheet), the record whose
// sheet is open, and the row whose action sheet is open. Leaving the list remembers where it was scrolled;
// coming back returns there.
import { useState } from "react";
import type { Fiche } from "../core";
import type { SousVueModule } from "../ui/contrats";
import type { MemoireVue } from "./memoireVue";
import type { useDefilementListe } from "./useDefilementListe";

export function useSousVue(defilement: ReturnType<typeof useDefilementListe>) {
  const [sousVue, setSousVue] = useState<SousVueModule>("liste");
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [actionsLigne, setActionsLigne] = useState<Fiche | null>(null);

  function revenirALaListe() {
    setSousVue("liste");
    defilement.revenir();
  }
  function montrerFiche(fiche: Fiche) {
    setFicheOuverte(fiche);
    setSousVue("fiche");
  }
  function fermerFiche() {
    setFicheOuverte(null);
    revenirALaListe();
  }

  return {
    sousVue,
    ficheOuverte,
    actionsLigne,
    /** A new module or mode: the list, nothing open. */
    reinitialiser() {
      setSousVue("liste");
      setFicheOuverte(null);
      setActionsLigne(null);
    },
    /** The list was read again: an open sheet shows its record as now stored. */
    suivreFiches(lues: Fiche[]) {
      setFicheOuverte((f) => (f ? (lues.find((x) => x.id === f.id) ?? f) : f));
    },
    /** From the list (its place remembered under the module's view). */
    ouvrirFiche(fiche: Fiche, vue: MemoireVue) {
      defilement.memoriser(vue);
      setActionsLigne(null);
      montrerFiche(fiche);
    },
    /** A record asked for from outside the screen. */
    montrerFiche,
    ouvrirFormulaire(vue: MemoireVue) {
      defilement.memoriser(vue);
      setActionsLigne(null);
      setSousVue("formulaire");
    },
    revenirALaListe,
    fermerFiche,
    /** Deleted records: their sheet closes. */
    oublier(ids: readonly string[]) {
      if (ficheOuverte && ids.includes(ficheOuverte.id)) fermerFiche();
    },
    /** Opens a row's action sheet, or closes it when it is that row's already. */
    basculerActionsLigne(fiche: Fiche) {
      setActionsLigne((a) => (a?.id === fiche.id ? null : fiche));
    },
    fermerActionsLigne() {
      setActionsLigne(null);
    },
  };
}
