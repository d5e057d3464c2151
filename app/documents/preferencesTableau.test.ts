// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import {
  CLE_PREFERENCES_TABLEAU,
  alignementParDefaut,
  enregistrerPreferencesTableau,
  mettreEnPageCellule,
  modifierCellule,
  modifierColonne,
  nombreChoix,
  preferencesParDefaut,
  preferencesTableau,
  reinitialiserPreferencesTableau,
  type PreferencesTableau,
} from "./preferencesTableau";

afterEach(() => localStorage.clear());

describe("lecture des préférences stockées", () => {
  it.each([
    ["absentes", null],
    ["JSON illisible", "{oups"],
    ["tableau", "[]"],
    ["module non objet", '{"module1": 3}'],
  ])("%s : préférences par défaut", (_cas, stocke) => {
    if (stocke !== null) localStorage.setItem(CLE_PREFERENCES_TABLEAU, stocke);
    expect(preferencesTableau("module1")).toEqual(preferencesParDefaut());
  });

  it("ne garde que les membres autorisés et retire les entrées vidées", () => {
    localStorage.setItem(
      CLE_PREFERENCES_TABLEAU,
      JSON.stringify({
        module2: {
          densiteGlobale: "énorme",
          colonnes: { a: { h: "justify", pad: "large" }, b: { h: "right", v: "haut", pad: "confort" } },
          cellules: { "id1::a": { v: "bottom", autre: 1 }, "id2::a": "center" },
        },
      }),
    );
    expect(preferencesTableau("module2")).toEqual({
      densiteGlobale: "normal",
      colonnes: { b: { h: "right", pad: "confort" } },
      cellules: { "id1::a": { v: "bottom" } },
    });
  });

  it("écrit l'entrée d'un module sans toucher aux autres, et la réinitialise", () => {
    enregistrerPreferencesTableau("module1", { densiteGlobale: "compact", colonnes: {}, cellules: {} });
    const p = enregistrerPreferencesTableau(
      "module2",
      modifierColonne(preferencesParDefaut(), "x", { h: "left" }),
    );
    expect(p.colonnes).toEqual({ x: { h: "left" } });
    expect(preferencesTableau("module1").densiteGlobale).toBe("compact");
    expect(reinitialiserPreferencesTableau("module2")).toEqual(preferencesParDefaut());
    expect(preferencesTableau("module2")).toEqual(preferencesParDefaut());
    expect(preferencesTableau("module1").densiteGlobale).toBe("compact");
  });
});

describe("résolution de la mise en page d'une cellule", () => {
  it.each([
    ["code_bien", "reference", "center"],
    ["reference_loyer", "texte", "center"],
    ["corps_etat", "select", "center"],
    ["locataire_nom", "texte", "left"],
    ["quantite", "entier", "right"],
    ["valeur_stock", "calcule", "right"],
    ["note_finale", "Calcule", "right"],
    ["frais_dossier", "texte", "right"],
    ["date_mvt", "date", "center"],
    ["statut", "statut", "center"],
    ["id", "texte", "center"],
    ["designation", "texte", "left"],
  ])("%s (%s) → %s", (cle, type, attendu) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });

  it("la cellule l'emporte sur la colonne, la colonne sur les défauts", () => {
    let p: PreferencesTableau = { ...preferencesParDefaut(), densiteGlobale: "confort" };
    p = modifierColonne(p, "locataire_nom", { h: "center", v: "bottom" });
    p = modifierCellule(p, "r1", "locataire_nom", { h: "right" });
    p = modifierCellule(p, "__header__", "locataire_nom", { v: "top", pad: "compact" });
    expect(mettreEnPageCellule(p, "r1", "locataire_nom", "texte")).toEqual({
      h: "right",
      v: "bottom",
      pad: "confort",
    });
    expect(mettreEnPageCellule(p, "r2", "locataire_nom", "texte")).toEqual({
      h: "center",
      v: "bottom",
      pad: "confort",
    });
    expect(mettreEnPageCellule(p, "__header__", "locataire_nom", "texte")).toEqual({
      h: "center",
      v: "top",
      pad: "compact",
    });
    expect(mettreEnPageCellule(p, "r2", "quantite", "entier")).toEqual({
      h: "right",
      v: "middle",
      pad: "confort",
    });
    expect(nombreChoix(p)).toBe(4);
    expect(nombreChoix(preferencesParDefaut())).toBe(0);
  });
});
