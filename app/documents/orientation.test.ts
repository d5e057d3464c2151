// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { CLE_ORIENTATION, choisirOrientation, orientationPour, retablirOrientations } from "./orientation";

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("préférences d'orientation", () => {
  it.each([
    ["fiche", "portrait"],
    ["liste", "landscape"],
    ["vierge", "landscape"],
    ["contrat", "portrait"],
  ] as const)("sans choix, %s suit la recommandation %s", (type, attendu) => {
    expect(orientationPour(type)).toBe(attendu);
  });

  it.each([
    ["{pas du json", "landscape"],
    ['{"liste":"paysage"}', "landscape"],
    ['{"liste":"portrait"}', "portrait"],
    ["[1,2]", "landscape"],
    ["null", "landscape"],
  ])("lit %s comme %s pour liste", (stocke, attendu) => {
    localStorage.setItem(CLE_ORIENTATION, stocke);
    expect(orientationPour("liste")).toBe(attendu);
  });

  it("écrit l'objet entier avec le dernier choix, puis le rétablissement efface la clé", () => {
    const prefs = choisirOrientation("fiche", "landscape");
    expect(prefs).toEqual({
      fiche: "landscape",
      liste: "landscape",
      vierge: "landscape",
      contrat: "portrait",
      derniere: "landscape",
    });
    expect(JSON.parse(localStorage.getItem(CLE_ORIENTATION)!)).toEqual(prefs);
    choisirOrientation("liste", "portrait");
    expect(orientationPour("fiche")).toBe("landscape");
    expect(orientationPour("liste")).toBe("portrait");
    expect(retablirOrientations().fiche).toBe("portrait");
    expect(localStorage.getItem(CLE_ORIENTATION)).toBeNull();
  });

  it("garde le choix en cours quand le stockage refuse l'écriture", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("plein", "QuotaExceededError");
    });
    expect(choisirOrientation("vierge", "portrait").vierge).toBe("portrait");
  });
});
