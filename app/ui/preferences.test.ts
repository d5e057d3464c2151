// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  appliquerPreferencesAffichage,
  cleAffichage,
  lirePreferencesAffichage,
  type PreferencesAffichage,
} from "./affichage";
import { appliquerTheme, lireTheme } from "./theme";

beforeEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("thème", () => {
  it.each([
    [null, null, "clair"],
    ["sombre", null, "sombre"],
    ["n'importe quoi", null, "clair"],
    ["clair", "sombre", "sombre"],
    ["sombre", "clair", "clair"],
    ["sombre", "bleu", "sombre"],
  ])("appareil %s, compte %s → %s", (appareil, compte, attendu) => {
    if (appareil !== null) localStorage.setItem("vantro-theme", appareil);
    if (compte !== null) localStorage.setItem("vantro-theme-c1", compte);
    expect(lireTheme("c1")).toBe(attendu);
  });

  it("s'applique à la racine et s'enregistre sous les deux clés", () => {
    appliquerTheme("sombre", "c1");
    expect(document.documentElement.dataset.theme).toBe("sombre");
    expect(localStorage.getItem("vantro-theme")).toBe("sombre");
    expect(localStorage.getItem("vantro-theme-c1")).toBe("sombre");
    expect(lireTheme(null)).toBe("sombre");
  });

  it("une panne du stockage donne le thème clair sans erreur", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("refusé");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("refusé");
    });
    expect(lireTheme("c1")).toBe("clair");
    expect(() => appliquerTheme("sombre", "c1")).not.toThrow();
  });
});

describe("préférences d'affichage des formulaires", () => {
  const stocker = (cle: string, v: unknown) => localStorage.setItem(cle, JSON.stringify(v));
  const lu = (cle: string) => JSON.parse(localStorage.getItem(cle) ?? "null") as Record<string, unknown>;

  it.each<[string, boolean, unknown, PreferencesAffichage]>([
    ["rien de stocké, bureau", false, undefined, { hauteurChampPx: 44, espacementLibellePx: 8 }],
    ["rien de stocké, téléphone", true, undefined, { hauteurChampPx: 40, espacementLibellePx: 2 }],
    [
      "valeurs bornées",
      false,
      { hauteurChampPx: 90, espacementLibellePx: 0.5 },
      { hauteurChampPx: 56, espacementLibellePx: 2 },
    ],
    [
      "zéro et texte prennent le défaut",
      false,
      { hauteurChampPx: 0, espacementLibellePx: "12" },
      { hauteurChampPx: 44, espacementLibellePx: 8 },
    ],
    ["JSON illisible", true, "{pas du json", { hauteurChampPx: 40, espacementLibellePx: 2 }],
    [
      "personnalisé sur téléphone reste",
      true,
      { hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true },
      { hauteurChampPx: 44, espacementLibellePx: 8 },
    ],
  ])("%s", (_, telephone, stocke, attendu) => {
    if (typeof stocke === "string") localStorage.setItem(cleAffichage(telephone), stocke);
    else if (stocke !== undefined) stocker(cleAffichage(telephone), stocke);
    expect(lirePreferencesAffichage(telephone)).toEqual(attendu);
  });

  it("sur téléphone, 44 et 8 non personnalisés deviennent 40 et 2 et sont réécrits", () => {
    stocker("vantro-form-affichage-android", { hauteurChampPx: 44, espacementLibellePx: 8 });
    expect(lirePreferencesAffichage(true, "c1")).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    for (const cle of ["vantro-form-affichage-android", "vantro-form-affichage-android-c1"]) {
      expect(lu(cle)).toEqual({
        hauteurChampPx: 40,
        espacementLibellePx: 2,
        personnaliseParUtilisateur: false,
        versionSchema: 2,
      });
    }
  });

  it("la clé du compte passe avant celle de l'appareil", () => {
    stocker("vantro-form-affichage", { hauteurChampPx: 50, espacementLibellePx: 10 });
    stocker("vantro-form-affichage-c1", { hauteurChampPx: 48, espacementLibellePx: 4 });
    expect(lirePreferencesAffichage(false, "c1")).toEqual({ hauteurChampPx: 48, espacementLibellePx: 4 });
    expect(lirePreferencesAffichage(false, "c2")).toEqual({ hauteurChampPx: 50, espacementLibellePx: 10 });
  });

  it("applique les variables de style et enregistre en gardant le drapeau déjà stocké", () => {
    stocker("vantro-form-affichage-c1", {
      hauteurChampPx: 44,
      espacementLibellePx: 8,
      personnaliseParUtilisateur: true,
    });
    appliquerPreferencesAffichage({ hauteurChampPx: 70, espacementLibellePx: 6 }, false, "c1");
    const style = document.documentElement.style;
    expect(style.getPropertyValue("--vantro-field-height")).toBe("56px");
    expect(style.getPropertyValue("--vantro-label-gap")).toBe("6px");
    expect(lu("vantro-form-affichage")).toMatchObject({
      hauteurChampPx: 56,
      personnaliseParUtilisateur: false,
      versionSchema: 2,
    });
    expect(lu("vantro-form-affichage-c1")).toMatchObject({
      hauteurChampPx: 56,
      personnaliseParUtilisateur: true,
    });
  });

  it("une panne du stockage donne les défauts de la disposition", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("refusé");
    });
    expect(lirePreferencesAffichage(true, "c1")).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
  });
});
