import { describe, expect, it } from "vitest";
import { facteurAjuste, facteurLargeur, facteurPage, pagesApercu, zoomPas } from "./apercu";

describe("zoom de l'aperçu", () => {
  it.each([
    [0.25, -1, 0.2],
    [0.2, -1, 0.2],
    [1, 1, 1.12],
    [1.95, 1, 2],
    [2, 1, 2],
    [0.5, -1, 0.38],
  ] as const)("%s puis %i → %s", (f, sens, attendu) => {
    expect(zoomPas(f, sens)).toBe(attendu);
  });

  it.each([
    [1200, 794, 1],
    [600, 794, 0.7305],
    [100, 794, 0.3023],
  ])("largeur de scène %i pour une feuille de %i → %s", (scene, feuille, attendu) => {
    expect(facteurLargeur(scene, feuille)).toBe(attendu);
  });

  it("le mode page tient compte de la hauteur", () => {
    expect(facteurPage(1200, 600, 794, 1123)).toBe(0.5165);
    expect(facteurPage(600, 3000, 794, 1123)).toBe(0.7305);
  });

  it("ignore un écart de quelques millièmes", () => {
    expect(facteurAjuste(0.5, 0.503)).toBe(0.5);
    expect(facteurAjuste(0.5, 0.505)).toBe(0.505);
  });
});

describe("pages de l'aperçu", () => {
  const lignes = (n: number) => Array.from({ length: n }, (_, i) => [String(i)]);
  it.each([
    ["portrait", 17, [16, 1]],
    ["portrait", 16, [16]],
    ["landscape", 21, [10, 10, 1]],
    ["landscape", 0, [0]],
  ] as const)("%s, %i lignes → %j", (orientation, n, attendu) => {
    const pages = pagesApercu(lignes(n), orientation);
    expect(pages.map((p) => p.lignes.length)).toEqual(attendu);
    expect(pages.at(-1)!.debut).toBe((attendu as readonly number[]).slice(0, -1).reduce((a, b) => a + b, 0));
  });
});
