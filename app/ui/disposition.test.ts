import { describe, expect, it } from "vitest";
import { estDispositionTelephone, ouvreClavier, pasSuivant, type PasAjustement } from "./disposition";

describe("disposition téléphone", () => {
  it.each([
    [390, 844, true, true],
    [844, 390, true, true],
    [844, 390, false, false],
    [639, 900, false, true],
    [640, 900, false, false],
    [921, 480, true, false],
    [920, 501, true, false],
    [1280, 800, false, false],
  ])("%i × %i, pointeur grossier %s → %s", (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(estDispositionTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });
});

describe("ajustement du titre", () => {
  it("réduit jusqu'à 11,2 px, resserre jusqu'à −0,04 em, puis réduit jusqu'à 10 px", () => {
    const pas: PasAjustement[] = [];
    let p: PasAjustement | null = { taillePx: 16.5, espacementEm: 0 };
    while (p && pas.length < 100) {
      pas.push(p);
      p = pasSuivant(p);
    }
    const dernier = pas[pas.length - 1];
    expect(dernier.taillePx).toBeGreaterThanOrEqual(10);
    expect(dernier.taillePx).toBeLessThan(10.3);
    expect(dernier.espacementEm).toBe(-0.04);
    const premierResserrement = pas.findIndex((x) => x.espacementEm < 0);
    expect(pas[premierResserrement - 1].taillePx).toBeCloseTo(11.3, 5);
    expect(pas.every((x) => x.taillePx >= 10 && x.espacementEm >= -0.04)).toBe(true);
  });
});

describe("clavier à l'écran", () => {
  const el = (tag: string, type?: string) => ({ tagName: tag, type }) as unknown as Element;
  it.each([
    [el("INPUT", "text"), true],
    [el("INPUT", "tel"), true],
    [el("INPUT", ""), true],
    [el("TEXTAREA"), true],
    [el("SELECT"), true],
    [el("INPUT", "checkbox"), false],
    [el("INPUT", "range"), false],
    [el("INPUT", "file"), false],
    [el("BUTTON"), false],
    [null, false],
  ])("%o → %s", (element, attendu) => {
    expect(ouvreClavier(element)).toBe(attendu);
  });
});
