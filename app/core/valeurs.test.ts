import { chaine, estObjet, texte } from "./valeurs";

describe("value helpers", () => {
  it.each<[unknown, string, string]>([
    [undefined, "", ""],
    [null, "", ""],
    ["  a b  ", "a b", "  a b  "],
    [12, "12", ""],
    [false, "false", ""],
  ])("%j: texte %j, chaine %j", (v, t, c) => {
    expect(texte(v)).toBe(t);
    expect(chaine(v)).toBe(c);
  });

  it("chaine gives its default to anything but a string", () => {
    expect(chaine(3, "inconnu")).toBe("inconnu");
    expect(chaine("", "inconnu")).toBe("");
  });

  it.each<[unknown, boolean]>([
    [{}, true],
    [{ a: 1 }, true],
    [null, false],
    [[], false],
    ["{}", false],
    [undefined, false],
  ])("estObjet(%j) = %s", (v, attendu) => {
    expect(estObjet(v)).toBe(attendu);
  });
});
