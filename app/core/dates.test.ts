import { describe, expect, it } from "vitest";
import { lireDate } from "./dates";
import { validerDate } from "./formats";

// The reader that every feature uses and the form's check must agree: a date one refuses is no date for
// the other, and the form says why in French.
describe("une seule lecture des dates", () => {
  const inexistante = (t: string) => `La date ${t} n'existe pas dans le calendrier.`;
  const FORMAT = "Format attendu : JJ/MM/AAAA (ex. 20/11/2026).";
  it.each([
    // Leap years: every 4 years, not every 100, again every 400.
    ["29/02/2024", { annee: 2024, mois: 2, jour: 29 }, null],
    ["29/02/2000", { annee: 2000, mois: 2, jour: 29 }, null],
    ["29/02/2025", null, inexistante("29/02/2025")],
    ["29/02/2100", null, inexistante("29/02/2100")],
    ["28/02/2025", { annee: 2025, mois: 2, jour: 28 }, null],
    ["31/02/2026", null, inexistante("31/02/2026")],
    ["30/02/2024", null, inexistante("30/02/2024")],
    ["31/04/2026", null, inexistante("31/04/2026")],
    ["31/12/2026", { annee: 2026, mois: 12, jour: 31 }, null],
    ["00/01/2026", null, inexistante("00/01/2026")],
    [" 05/03/2024 ", { annee: 2024, mois: 3, jour: 5 }, null],
    ["05/13/2024", null, "Le mois doit être compris entre 01 et 12."],
    // Other shapes.
    ["5/3/2024", null, FORMAT],
    ["2024-03-05", null, FORMAT],
    ["05-03-2024", null, FORMAT],
    ["1a/01/2026", null, FORMAT],
    ["05/03/24", null, FORMAT],
    ["", null, FORMAT],
  ])("%j", (texte, date, erreur) => {
    expect(lireDate(texte)).toEqual(date);
    expect(validerDate(texte)).toEqual(
      erreur ? { valide: false, erreur } : { valide: true, iso: expect.any(String) as string },
    );
  });

  it.each([undefined, null, 20240305, new Date(2024, 2, 5)])("%j n'est pas une date écrite", (valeur) => {
    expect(lireDate(valeur)).toBeNull();
  });
});
