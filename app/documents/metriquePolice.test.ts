import vfsModule from "pdfmake/build/vfs_fonts";
import { describe, expect, it } from "vitest";
import { largeurTexteTrueType } from "./metriquePolice";

const vfs = ((vfsModule as unknown as { default?: Record<string, string> }).default ?? vfsModule) as Record<
  string,
  string
>;
const police = (nom: string) => largeurTexteTrueType(new Uint8Array(Buffer.from(vfs[nom], "base64")));

describe("largeurs lues dans une police TrueType", () => {
  // Expected sums of advances at 10 pt, as fontkit reads the same faces.
  it.each([
    ["Roboto-Regular.ttf", "Locataire n° 1999", 78.2959],
    ["Roboto-Regular.ttf", "+242 06 612 34 56", 83.0371],
    ["Roboto-Regular.ttf", "Arriéré — 45 000 FCFA", 99.6436],
    ["Roboto-Regular.ttf", "€ ½ 😀", 22.7734],
    ["Roboto-Medium.ttf", "Locataire n° 1999", 78.9404],
    ["Roboto-Medium.ttf", "€ ½ 😀", 22.7539],
    ["Roboto-Regular.ttf", "", 0],
  ])("%s : « %s » mesure %s pt", (nom, texte, attendu) => {
    expect(police(nom)(texte, 10)).toBeCloseTo(attendu, 3);
    expect(police(nom)(texte, 5)).toBeCloseTo(attendu / 2, 3);
  });

  it("refuse un fichier qui n'est pas une police", () => {
    expect(() => largeurTexteTrueType(new Uint8Array(64))).toThrow("Police TrueType illisible.");
  });
});
