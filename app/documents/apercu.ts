// Pure rules of the A4 preview: sheet sizes, zoom factors and the cutting of rows into pages.
import type { Orientation } from "./partage";

export const FEUILLE: Record<Orientation, { largeur: number; hauteur: number }> = {
  portrait: { largeur: 794, hauteur: 1123 },
  landscape: { largeur: 1123, hauteur: 794 },
};

export const LIGNES_PAR_PAGE: Record<Orientation, number> = { portrait: 16, landscape: 10 };

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;

export type ModeZoom = "largeur" | "page" | "manuel";

const arrondi = (x: number, decimales: number) => Math.round(x * 10 ** decimales) / 10 ** decimales;

export function facteurLargeur(largeurScene: number, largeurFeuille: number): number {
  return arrondi(Math.min(1, Math.max(240, largeurScene - 20) / largeurFeuille), 4);
}

export function facteurPage(
  largeurScene: number,
  hauteurScene: number,
  largeurFeuille: number,
  hauteurFeuille: number,
): number {
  const hauteur = Math.max(240, hauteurScene - 20) / hauteurFeuille;
  return arrondi(Math.min(1, facteurLargeur(largeurScene, largeurFeuille), hauteur), 4);
}

/** "−" and "+": a step of 0.12, kept within 0.2 and 2, three decimals. */
export function zoomPas(facteur: number, sens: 1 | -1): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, arrondi(facteur + sens * PAS_ZOOM, 3)));
}

/** A fitted factor replaces the current one only when they differ noticeably, to avoid resize loops. */
export function facteurAjuste(actuel: number, calcule: number): number {
  return Math.abs(actuel - calcule) > 0.004 ? calcule : actuel;
}

export interface PageApercu {
  /** Position of the page's first row in the whole table, for row layouts and alternating fills. */
  debut: number;
  lignes: string[][];
}

export function pagesApercu(lignes: readonly string[][], orientation: Orientation): PageApercu[] {
  const n = LIGNES_PAR_PAGE[orientation];
  const pages: PageApercu[] = [];
  for (let debut = 0; debut < lignes.length; debut += n)
    pages.push({ debut, lignes: lignes.slice(debut, debut + n) });
  return pages.length ? pages : [{ debut: 0, lignes: [] }];
}
