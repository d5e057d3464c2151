// Cell alignment mode of a module's list table: which header or cell is targeted, at which scope, and the
// toolbar that changes its alignment and padding. Every change is stored at once.
import { useCallback, useEffect, useState, type CSSProperties } from "react";
import type { DefinitionModule, ValeursFiche } from "../core";
import {
  ID_ENTETE,
  REMPLISSAGE_ECRAN,
  enregistrerPreferencesTableau,
  mettreEnPageCellule,
  modifierCellule,
  modifierColonne,
  nombreChoix,
  preferencesTableau,
  reinitialiserPreferencesTableau,
  type AlignementH,
  type AlignementV,
  type Densite,
  type MiseEnPageCellule,
  type MiseEnPagePartielle,
  type PreferencesTableau,
} from "./preferencesTableau";
import "./documents.css";

export type Portee = "cellule" | "colonne";

/** Tooltips of the list table's column headers, in and out of the alignment mode. */
export const INFOBULLES_ENTETE = {
  alignement: "Cliquer pour aligner cette colonne",
  tri: "Cliquer pour trier (double-clic pour aligner)",
};
/** A header (id "__header__") or a body cell. */
export interface CibleAlignement {
  id: string;
  cle: string;
}

export interface AlignementTableau {
  prefs: PreferencesTableau;
  actif: boolean;
  cible: CibleAlignement | null;
  portee: Portee;
  nombre: number;
  basculer(premiere?: CibleAlignement): void;
  cliquerEntete(cle: string): void;
  cliquerCellule(id: string, cle: string): void;
  doubleCliquer(id: string, cle: string): void;
  choisirPortee(p: Portee): void;
  appliquer(membres: MiseEnPagePartielle): void;
  reinitialiser(): void;
  miseEnPage(id: string, cle: string, type: string): MiseEnPageCellule;
  styleCellule(id: string, cle: string, type: string): CSSProperties;
  estCible(id: string, cle: string): boolean;
}

/** Applies members to the target: the column entry at scope "Colonne", else that one cell (header included). */
export function appliquerACible(
  prefs: PreferencesTableau,
  cible: CibleAlignement | null,
  portee: Portee,
  membres: MiseEnPagePartielle,
): PreferencesTableau {
  if (!cible) return membres.pad ? { ...prefs, densiteGlobale: membres.pad } : prefs;
  if (portee === "colonne") return modifierColonne(prefs, cible.cle, membres);
  return modifierCellule(prefs, cible.id, cible.cle, membres);
}

export function useAlignementTableau(moduleId: string): AlignementTableau {
  const [prefs, setPrefs] = useState(() => preferencesTableau(moduleId));
  const [actif, setActif] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>("cellule");

  // Another module: its own preferences, and the mode starts off.
  useEffect(() => {
    setPrefs(preferencesTableau(moduleId));
    setActif(false);
    setCible(null);
    setPortee("cellule");
  }, [moduleId]);

  const miseEnPage = useCallback(
    (id: string, cle: string, type: string) => mettreEnPageCellule(prefs, id, cle, type),
    [prefs],
  );

  return {
    prefs,
    actif,
    cible,
    portee,
    nombre: nombreChoix(prefs),
    basculer(premiere) {
      if (!actif && !cible && premiere) {
        setCible(premiere);
        setPortee("cellule");
      }
      setActif(!actif);
    },
    cliquerEntete(cle) {
      if (!actif) return;
      setCible({ id: ID_ENTETE, cle });
      setPortee("colonne");
    },
    cliquerCellule(id, cle) {
      if (!actif) return;
      setCible({ id, cle });
      setPortee("cellule");
    },
    doubleCliquer(id, cle) {
      setCible({ id, cle });
      setPortee(id === ID_ENTETE ? "colonne" : "cellule");
      setActif(true);
    },
    choisirPortee: setPortee,
    appliquer(membres) {
      setPrefs(enregistrerPreferencesTableau(moduleId, appliquerACible(prefs, cible, portee, membres)));
    },
    reinitialiser() {
      setPrefs(reinitialiserPreferencesTableau(moduleId));
    },
    miseEnPage,
    styleCellule(id, cle, type) {
      const m = miseEnPage(id, cle, type);
      const [pv, ph] = REMPLISSAGE_ECRAN[m.pad];
      return { textAlign: m.h, verticalAlign: m.v, padding: `${pv}px ${ph}px` };
    },
    estCible(id, cle) {
      return actif && !!cible && cible.id === id && cible.cle === cle;
    },
  };
}

const HORIZONTAL: [AlignementH, string][] = [
  ["left", "Gauche"],
  ["center", "Centré"],
  ["right", "Droite"],
];
const VERTICAL: [AlignementV, string][] = [
  ["top", "Haut"],
  ["middle", "Milieu"],
  ["bottom", "Bas"],
];
const MARGES: [Densite, string][] = [
  ["compact", "Compact"],
  ["normal", "Normal"],
  ["confort", "Confort"],
];

/** The toolbar shown above the table while the alignment mode is on. */
export function BarreAlignement({
  alignement: a,
  module,
  fiches,
}: {
  alignement: AlignementTableau;
  module: DefinitionModule;
  fiches: readonly ValeursFiche[];
}) {
  const champ = a.cible ? module.champs.find((c) => c.cle === a.cible!.cle) : undefined;
  const libelle = champ?.libelle ?? a.cible?.cle ?? "";
  let texteCible = "Cliquez sur une cellule du tableau";
  if (a.cible?.id === ID_ENTETE) texteCible = `En-tête · ${libelle}`;
  else if (a.cible)
    texteCible = `Ligne ${fiches.findIndex((f) => String(f.id) === a.cible!.id) + 1} · ${libelle}`;
  const resolue: MiseEnPageCellule = a.cible
    ? a.miseEnPage(a.cible.id, a.cible.cle, champ?.type ?? "texte")
    : { h: "left", v: "middle", pad: a.prefs.densiteGlobale };
  const bouton = (actif: boolean, texte: string, action: () => void, desactive = false) => (
    <button
      key={texte}
      type="button"
      className={`btn ${actif ? "btn-primaire" : "btn-secondaire"}`}
      aria-pressed={actif}
      disabled={desactive}
      onClick={action}
    >
      {texte}
    </button>
  );
  return (
    <div
      className="barre-alignement"
      role="toolbar"
      aria-label="Alignement et espacement des cellules du tableau"
    >
      <strong>{texteCible}</strong>
      <div role="group" aria-label="Portée">
        {bouton(a.portee === "cellule", "Cellule", () => a.choisirPortee("cellule"))}
        {bouton(a.portee === "colonne", "Colonne", () => a.choisirPortee("colonne"))}
      </div>
      <div role="group" aria-label="Horizontal">
        {HORIZONTAL.map(([h, t]) => bouton(resolue.h === h, t, () => a.appliquer({ h }), !a.cible))}
      </div>
      <div role="group" aria-label="Vertical">
        {VERTICAL.map(([v, t]) => bouton(resolue.v === v, t, () => a.appliquer({ v }), !a.cible))}
      </div>
      <div role="group" aria-label="Marges">
        {MARGES.map(([pad, t]) => bouton(resolue.pad === pad, t, () => a.appliquer({ pad })))}
      </div>
      <button type="button" className="btn btn-discret" onClick={a.reinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}
