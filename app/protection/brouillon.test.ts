// @vitest-environment jsdom
import {
  BROUILLON_INITIAL,
  CLE_BROUILLON,
  ecrireBrouillon,
  effacerBrouillon,
  lireBrouillon,
} from "./brouillon";

beforeEach(() => localStorage.clear());

describe("wizard draft", () => {
  it("round-trips the progress and never stores a PIN handed along", () => {
    const progres = {
      ...BROUILLON_INITIAL,
      etape: 2 as const,
      nomOrganisme: "SCI Les Palmiers",
      paysCode: "CD",
    };
    ecrireBrouillon({ ...progres, pin: "123456" } as typeof progres);
    expect(localStorage.getItem(CLE_BROUILLON)).not.toContain("123456");
    expect(lireBrouillon()).toEqual(progres);
    effacerBrouillon();
    expect(lireBrouillon()).toEqual(BROUILLON_INITIAL);
  });

  it.each([
    ["not JSON", "{oups", BROUILLON_INITIAL],
    ["a list", "[1,2]", BROUILLON_INITIAL],
    [
      "wrong types are skipped",
      '{"etape":"2","identifiant":7,"villeSignature":"Pointe-Noire"}',
      {
        ...BROUILLON_INITIAL,
        villeSignature: "Pointe-Noire",
      },
    ],
    [
      "a step that does not exist",
      '{"etape":5,"signataireNom":"A. Mbemba"}',
      {
        ...BROUILLON_INITIAL,
        signataireNom: "A. Mbemba",
      },
    ],
  ])("%s", (_cas, stocke, attendu) => {
    localStorage.setItem(CLE_BROUILLON, stocke);
    expect(lireBrouillon()).toEqual(attendu);
  });

  it("ignores storage failures", () => {
    const espion = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(() => ecrireBrouillon(BROUILLON_INITIAL)).not.toThrow();
    espion.mockRestore();
  });
});
