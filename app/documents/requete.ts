// Document requests: what a record sheet, a list statement or a blank entry form prints, built from the
// module definition, the records and the organisation profile. No layout here.
import {
  dateDuJour,
  estChampMontant,
  formaterMontant,
  type DefinitionModule,
  type ValeursFiche,
} from "../core";
import type { Orientation } from "./partage";
import { orientationPour } from "./orientation";
import {
  ID_ENTETE,
  mettreEnPageCellule,
  preferencesTableau,
  type AlignementH,
  type Densite,
  type MiseEnPageCellule,
  type PreferencesTableau,
} from "./preferencesTableau";

/** The organisation profile fields that documents read; every one optional so a partial profile prints. */
export interface ProfilDocument {
  nomOrganisme?: string;
  niveaux?: string[];
  mentionsDroite?: string;
  afficherLogo?: boolean;
  logoDataUrl?: string;
  apposerSignature?: boolean;
  signatureDataUrl?: string;
  apposerCachet?: boolean;
  cachetDataUrl?: string;
  villeSignature?: string;
  signataireTitre?: string;
  signataireNom?: string;
  signataireFonction?: string;
  devise?: string;
}

export interface RequeteDocument {
  titre: string;
  /** One line under the title (what the document is, or is not). */
  mention?: string;
  reference?: string;
  dateDocument: string;
  structure: ProfilDocument;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignementH[];
  alignementsEntetes?: MiseEnPageCellule[];
  alignementsCellules?: MiseEnPageCellule[][];
  largeursColonnes?: string[];
  densiteTableau?: Densite;
  signable: boolean;
  orientation?: Orientation;
}

export type TypeRequete = "fiche" | "liste";

export interface Geometrie {
  largeurPage: number;
  hauteurPage: number;
  largeurUtile: number;
  taillePolice: number;
  colonnesListeMax: number;
  champsViergeMax: number;
  lignesVierge: number;
  margeImpressionMm: number;
}

export const GEOMETRIE: Record<Orientation, Geometrie> = {
  portrait: {
    largeurPage: 595.28,
    hauteurPage: 841.89,
    largeurUtile: 539,
    taillePolice: 9,
    colonnesListeMax: 6,
    champsViergeMax: 5,
    lignesVierge: 12,
    margeImpressionMm: 12,
  },
  landscape: {
    largeurPage: 841.89,
    hauteurPage: 595.28,
    largeurUtile: 786,
    taillePolice: 8.5,
    colonnesListeMax: 9,
    champsViergeMax: 8,
    lignesVierge: 10,
    margeImpressionMm: 10,
  },
};

export const geometrie = (o: Orientation | undefined) =>
  GEOMETRIE[o === "landscape" ? "landscape" : "portrait"];

const estVide = (v: unknown) => v === undefined || v === null || String(v).trim() === "";

/** The value of the module's first list column, else the first eight characters of the id. */
export function referenceFiche(module: DefinitionModule, fiche: ValeursFiche): string {
  const v = fiche[module.colonnes[0]];
  return estVide(v) ? String(fiche.id ?? "").slice(0, 8) : String(v);
}

function texteFiche(module: DefinitionModule, fiche: ValeursFiche, devise: string | undefined) {
  return module.champs.map((champ): [string, string] => {
    const v = fiche[champ.cle];
    if (estChampMontant(champ.cle, champ.type)) return [champ.libelle, formaterMontant(v, devise)];
    const texte = v === undefined || v === null ? "" : String(v).trim();
    return [champ.libelle, texte || "—"];
  });
}

function requeteFiche(
  module: DefinitionModule,
  fiche: ValeursFiche,
  titre: string,
  orientation: Orientation,
  structure: ProfilDocument,
): RequeteDocument {
  const paires = texteFiche(module, fiche, structure.devise);
  const commun = {
    titre: titre || module.objetCentral,
    reference: referenceFiche(module, fiche),
    dateDocument: dateDuJour(),
    structure,
    signable: true,
    orientation,
  };
  if (orientation === "portrait") {
    return {
      ...commun,
      entetes: ["Rubrique", "Information enregistrée"],
      lignes: paires.map(([a, b]) => [a, b]),
      alignements: ["left", "left"],
      largeursColonnes: ["34%", "66%"],
    };
  }
  const moitie = Math.ceil(paires.length / 2);
  const gauche = paires.slice(0, moitie);
  const droite = paires.slice(moitie);
  return {
    ...commun,
    entetes: ["Rubrique", "Information", "Rubrique", "Information"],
    lignes: gauche.map((p, i) => [...p, ...(droite[i] ?? ["", ""])]),
    alignements: ["left", "left", "left", "left"],
    largeursColonnes: ["19%", "31%", "19%", "31%"],
  };
}

/** Columns of a list statement: the list columns, then in landscape other non-textarea fields, up to 9. */
export function colonnesListe(module: DefinitionModule, orientation: Orientation): string[] {
  const cles = [...module.colonnes];
  if (orientation === "landscape") {
    for (const champ of module.champs) {
      if (cles.length >= 9) break;
      if (champ.type !== "textarea" && !cles.includes(champ.cle)) cles.push(champ.cle);
    }
  }
  return cles.slice(0, geometrie(orientation).colonnesListeMax);
}

function requeteListe(
  module: DefinitionModule,
  fiches: readonly ValeursFiche[],
  titre: string,
  orientation: Orientation,
  structure: ProfilDocument,
  prefs: PreferencesTableau,
): RequeteDocument {
  const champs = colonnesListe(module, orientation).map(
    (cle) => module.champs.find((c) => c.cle === cle) ?? { cle, libelle: cle, type: "texte" as const },
  );
  const devise = structure.devise;
  const montants = champs.map((c) => estChampMontant(c.cle, c.type));
  const alignementsEntetes = champs.map((c) => mettreEnPageCellule(prefs, ID_ENTETE, c.cle, c.type));
  const lignes = fiches.map((f) =>
    champs.map((c, j) => {
      const v = f[c.cle];
      if (montants[j]) return formaterMontant(v, devise);
      return v === undefined || v === null ? "" : String(v);
    }),
  );
  let ligneTotaux: string[] | undefined;
  if (montants.some(Boolean) && fiches.length > 1) {
    ligneTotaux = champs.map((c, j) => {
      if (!montants[j]) return "";
      const somme = fiches.reduce((t, f) => {
        const v = f[c.cle];
        return t + (typeof v === "number" && Number.isFinite(v) ? v : 0);
      }, 0);
      return formaterMontant(somme, devise);
    });
    ligneTotaux[0] = `TOTAL (${fiches.length})`;
  }
  return {
    titre,
    reference: fiches.length === 1 ? referenceFiche(module, fiches[0]) : undefined,
    dateDocument: dateDuJour(),
    structure,
    entetes: champs.map((c) => c.libelle),
    lignes,
    ligneTotaux,
    alignements: alignementsEntetes.map((a) => a.h),
    alignementsEntetes,
    alignementsCellules: fiches.map((f) =>
      champs.map((c) => mettreEnPageCellule(prefs, String(f.id ?? ""), c.cle, c.type)),
    ),
    densiteTableau: prefs.densiteGlobale,
    signable: true,
    orientation,
  };
}

/**
 * The request the module screen asks for: a record sheet of the first record, or a list statement of the
 * records in the order given.
 */
export function requeteDocument(
  module: DefinitionModule,
  fiches: readonly ValeursFiche[],
  titre: string,
  orientation: Orientation,
  type: TypeRequete,
  structure: ProfilDocument,
  prefs: PreferencesTableau = preferencesTableau(module.id),
): RequeteDocument {
  if (type === "fiche") return requeteFiche(module, fiches[0] ?? {}, titre, orientation, structure);
  return requeteListe(module, fiches, titre, orientation, structure, prefs);
}

/** Blank entry form for paper entry: the first non-computed fields, numbered rows, a carried-over box. */
export function requeteFicheVierge(
  module: DefinitionModule,
  structure: ProfilDocument,
  orientation: Orientation = orientationPour("vierge"),
): RequeteDocument {
  const g = geometrie(orientation);
  const champs = module.champs.filter((c) => c.type !== "calcule").slice(0, g.champsViergeMax);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: dateDuJour(),
    structure,
    entetes: ["Repère", ...champs.map((c) => c.libelle), "Reporté", "Réf. app"],
    lignes: Array.from({ length: g.lignesVierge }, (_, i) => [
      String(i + 1),
      ...champs.map(() => ""),
      "[ ]",
      "",
    ]),
    signable: false,
    orientation,
  };
}
