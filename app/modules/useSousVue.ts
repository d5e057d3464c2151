// Which part of the module screen shows (the list, the record form or a record's sheet), the record whose
// sheet is open and the row whose action sheet is open. Leaving the list remembers where it was scrolled;
// coming back, or Back, returns there.
import { useState } from "react";
import type { DefinitionModule, Fiche } from "../core";
import type { SousVueModule } from "../ui/contrats";
import type { MemoireVue } from "./memoireVue";
import { useDefilementListe } from "./useDefilementListe";

export function useSousVue(config: DefinitionModule) {
  const [sousVue, setSousVue] = useState<SousVueModule>("liste");
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [actionsLigne, setActionsLigne] = useState<Fiche | null>(null);
  const defilement = useDefilementListe(config);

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
  /** The header's "back to the list", or Back: the form asks before losing typed values. */
  function quitter(quitterFormulaire: () => void) {
    if (sousVue === "formulaire") quitterFormulaire();
    else fermerFiche();
  }

  return {
    sousVue,
    ficheOuverte,
    actionsLigne,
    /** The screen's root element, from which the list's scrolling box is found. */
    racine: defilement.racine,
    /** A module opened (or training mode switched): its list at the place its remembered view was left. */
    reprendre(memoire: MemoireVue) {
      defilement.reprendre(memoire.scrollY);
      setSousVue("liste");
      setFicheOuverte(null);
      setActionsLigne(null);
    },
    /** Once the records are drawn after opening the module. */
    restaurerSiDemande: defilement.restaurerSiDemande,
    /** The list was read again: an open sheet shows its record as now stored. */
    suivreFiches(lues: Fiche[]) {
      setFicheOuverte((f) => (f ? (lues.find((x) => x.id === f.id) ?? f) : f));
    },
    /** From the list: its place is remembered with the module's view. */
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
    quitter,
    /** Deleted records: their open sheet closes. */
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
    /** Back, once the dialogs and tools above are closed: the row's action sheet, then the sub-view. */
    retour(quitterFormulaire: () => void): boolean {
      if (actionsLigne) return (setActionsLigne(null), true);
      if (sousVue !== "liste") return (quitter(quitterFormulaire), true);
      return false;
    },
  };
}
