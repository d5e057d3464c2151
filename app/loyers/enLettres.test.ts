import { montantEnLettres } from "./enLettres";

describe("montant en lettres", () => {
  it.each([
    [0, "zéro franc CFA"],
    [1, "un franc CFA"],
    [16, "seize francs CFA"],
    [17, "dix-sept francs CFA"],
    [21, "vingt et un francs CFA"],
    [70, "soixante-dix francs CFA"],
    [71, "soixante et onze francs CFA"],
    [80, "quatre-vingts francs CFA"],
    [81, "quatre-vingt-un francs CFA"],
    [91, "quatre-vingt-onze francs CFA"],
    [100, "cent francs CFA"],
    [101, "cent un francs CFA"],
    [200, "deux cents francs CFA"],
    [201, "deux cent un francs CFA"],
    [1000, "mille francs CFA"],
    [2000, "deux mille francs CFA"],
    [80000, "quatre-vingt mille francs CFA"],
    [110000, "cent dix mille francs CFA"],
    [200000, "deux cent mille francs CFA"],
    [1000000, "un million de francs CFA"],
    [1200000, "un million deux cent mille francs CFA"],
    [80000000, "quatre-vingts millions de francs CFA"],
    [2500000000, "deux milliards cinq cents millions de francs CFA"],
  ])("%i FCFA", (n, texte) => {
    expect(montantEnLettres(n, "FCFA")).toBe(texte);
  });

  it.each([
    [1, "CDF", "un franc congolais"],
    [45000, "CDF", "quarante-cinq mille francs congolais"],
    [110000, "XOF", "cent dix mille francs CFA"],
    [3, "GHS", "trois GHS"],
  ])("%i %s", (n, devise, texte) => {
    expect(montantEnLettres(n, devise)).toBe(texte);
  });
});
