import {
  afficherNombre,
  cleTriDate,
  dateDuJour,
  dateIsoVersAffichage,
  estChampMontant,
  estMontantPourLibelle,
  formaterMontant,
  libelleAvecDevise,
  lireNombreSaisi,
  masquerDate,
  paysParCode,
  tablePays,
  validerDate,
  validerDateSaisie,
} from "./formats";

const FORMAT = "Format attendu : JJ/MM/AAAA (ex. 20/11/2026).";
const MOIS = "Le mois doit être compris entre 01 et 12.";
const ANNEE = "L'année doit être comprise entre 1900 et 2100.";
const JOUR = "Le jour doit être compris entre 01 et 31.";
const OBLIGATOIRE = "La date est obligatoire (format JJ/MM/AAAA).";

describe("validerDate", () => {
  it.each([
    ["29/02/2024", "2024-02-29"],
    ["  05/03/2024  ", "2024-03-05"],
    ["01/01/1900", "1900-01-01"],
    ["31/12/2100", "2100-12-31"],
    ["29/02/2000", "2000-02-29"],
    ["15/06/1910", "1910-06-15"],
  ])("accepte %j", (texte, iso) => {
    expect(validerDate(texte)).toEqual({ valide: true, iso });
  });

  it.each([
    ["31/04/2025", "La date 31/04/2025 n'existe pas dans le calendrier."],
    ["29/02/2100", "La date 29/02/2100 n'existe pas dans le calendrier."],
    ["29/02/2023", "La date 29/02/2023 n'existe pas dans le calendrier."],
    ["00/05/2024", "La date 00/05/2024 n'existe pas dans le calendrier."],
    ["32/01/2024", "La date 32/01/2024 n'existe pas dans le calendrier."],
    [" 31/06/2024", "La date 31/06/2024 n'existe pas dans le calendrier."],
    ["5/3/2024", FORMAT],
    ["2024-03-05", FORMAT],
    ["05/03/24", FORMAT],
    ["05-03-2024", FORMAT],
    ["", FORMAT],
    ["aa/bb/cccc", FORMAT],
    ["05/13/2024", MOIS],
    ["05/00/2024", MOIS],
    ["05/03/1899", ANNEE],
    ["05/03/2101", ANNEE],
    // The month is checked before the year, the year before the day.
    ["31/13/1800", MOIS],
    ["31/02/2200", ANNEE],
  ])("refuse %j", (texte, erreur) => {
    expect(validerDate(texte)).toEqual({ valide: false, erreur });
  });
});

describe("validerDateSaisie", () => {
  it.each([
    ["", true, OBLIGATOIRE],
    ["   ", true, OBLIGATOIRE],
    ["00", false, JOUR],
    ["32", false, JOUR],
    ["05/13", false, MOIS],
    ["05/00/2", false, MOIS],
    ["00/05/2024", false, JOUR],
    ["31/04/2025", true, "La date 31/04/2025 n'existe pas dans le calendrier."],
    ["05/03/2200", true, ANNEE],
  ])("%j (obligatoire %s) → %s", (texte, obligatoire, erreur) => {
    expect(validerDateSaisie(texte, obligatoire)).toEqual({ valide: false, erreur });
  });

  it.each([
    ["", false],
    ["0", true],
    ["05", true],
    ["05/0", true],
    ["05/03/202", true],
    ["05/03/2024", true],
  ])("laisse passer %j en cours de saisie", (texte, obligatoire) => {
    expect(validerDateSaisie(texte, obligatoire)).toEqual({ valide: true });
  });
});

describe("masquerDate", () => {
  it("met les barres au fil des chiffres tapés et ignore un neuvième chiffre", () => {
    const vus: string[] = [];
    let saisie = "";
    for (const chiffre of "050320241") {
      saisie = masquerDate(saisie + chiffre);
      vus.push(saisie);
    }
    expect(vus).toEqual([
      "0",
      "05",
      "05/0",
      "05/03",
      "05/03/2",
      "05/03/20",
      "05/03/202",
      "05/03/2024",
      "05/03/2024",
    ]);
  });

  it.each([
    ["2024-03-05T10:00:00Z", "05/03/2024"],
    [" 2024-03-05 ", "05/03/2024"],
    ["05a03b2024", "05/03/2024"],
    ["05/032024", "05/03/2024"],
    ["05/", "05"],
    ["abc", ""],
  ])("%j → %j", (brut, masque) => {
    expect(masquerDate(brut)).toBe(masque);
  });
});

describe("dates : conversions et tri", () => {
  it.each([
    ["2024-03-05", "05/03/2024"],
    ["2024-03-05T23:59:59.999Z", "05/03/2024"],
    ["2024-3-5", "2024-3-5"],
    ["05/03/2024", "05/03/2024"],
  ])("dateIsoVersAffichage(%j) = %j", (texte, attendu) => {
    expect(dateIsoVersAffichage(texte)).toBe(attendu);
  });

  it("trie les dates valides chronologiquement et les autres sur leur texte", () => {
    const valeurs = ["05/03/2024", "5/3/2024", "31/12/2023", "", "01/01/2025"];
    const triees = [...valeurs].sort((a, b) => (cleTriDate(a) < cleTriDate(b) ? -1 : 1));
    expect(triees).toEqual(["", "31/12/2023", "05/03/2024", "01/01/2025", "5/3/2024"]);
    expect(cleTriDate(undefined)).toBe("");
    expect(cleTriDate(null)).toBe("");
  });

  it("donne la date locale du jour, pas la date UTC", () => {
    // 23:30 local on 31 December: whatever the zone, the local calendar day is the one shown.
    const soir = new Date(2026, 11, 31, 23, 30);
    expect(dateDuJour(soir)).toBe("31/12/2026");
    expect(dateDuJour(new Date(2027, 0, 2, 0, 5))).toBe("02/01/2027");
    expect(validerDate(dateDuJour()).valide).toBe(true);
  });
});

describe("formaterMontant", () => {
  it.each<[unknown, string | undefined, string]>([
    [48000000, "FCFA", "48 000 000 FCFA"],
    [-1234.4, "CDF", "-1 234 CDF"],
    ["", undefined, "0 FCFA"],
    [undefined, undefined, "0 FCFA"],
    [null, undefined, "0 FCFA"],
    ["abc", undefined, "0 FCFA"],
    [Number.NaN, undefined, "0 FCFA"],
    [Number.POSITIVE_INFINITY, undefined, "0 FCFA"],
    [-0.4, undefined, "0 FCFA"],
    [999.5, undefined, "1 000 FCFA"],
    [2.5, undefined, "3 FCFA"],
    [-2.5, undefined, "-2 FCFA"],
    ["1250000", undefined, "1 250 000 FCFA"],
    [100, undefined, "100 FCFA"],
    [1000, "", "1 000 FCFA"],
    [2 ** 60, "XAF", "1 152 921 504 606 846 976 XAF"],
  ])("%j %j → %j", (valeur, devise, attendu) => {
    expect(formaterMontant(valeur, devise)).toBe(attendu);
  });
});

describe("champs montants", () => {
  it.each([
    ["prix_unitaire", "montant", true],
    ["valeur_stock", "calcule", true],
    ["montant_total", "calcule", true],
    ["reste_a_payer", "calcule", true],
    ["cout_moyen", "calcule", true],
    ["ratio", "calcule", false],
    ["montant_total", "entier", false],
    ["quantite", "entier", false],
  ])("estChampMontant(%s, %s) = %s", (cle, type, attendu) => {
    expect(estChampMontant(cle, type)).toBe(attendu);
  });

  it.each([
    ["prix_unitaire", "montant", "Valeur unitaire", true],
    ["valeur_stock", "calcule", "Valeur estimée", false],
    ["montant_total", "calcule", "Total dû", true],
    ["reste_a_payer", "calcule", "Arriéré restant", true],
    ["indice", "calcule", "Indice (F CFA)", true],
    ["indice", "calcule", "Indice en fcfa", true],
    ["indice", "calcule", "Indice FCFAX", false],
    ["total_pct", "calcule", "Part du total", false],
    ["montant_MOYENNE", "calcule", "Moyenne", false],
    ["montant", "texte", "Montant", false],
  ])("estMontantPourLibelle(%s, %s, %j) = %s", (cle, type, libelle, attendu) => {
    expect(estMontantPourLibelle(cle, type, libelle)).toBe(attendu);
  });

  it.each<[string, boolean, string | undefined, string]>([
    ["Loyer cible", true, "FCFA", "Loyer cible (FCFA)"],
    ["Loyer cible (FCFA)", true, "FCFA", "Loyer cible (FCFA)"],
    ["Loyer cible (fcfa) (FCFA)", true, "FCFA", "Loyer cible (FCFA)"],
    ["Loyer cible (F CFA)", true, "CDF", "Loyer cible (CDF)"],
    ["Loyer cible ( XAF )", false, "FCFA", "Loyer cible"],
    ["Loyer (en USD)", true, "FCFA", "Loyer (en USD) (FCFA)"],
    ["Coût (USD)", true, "CDF", "Coût (CDF)"],
    ["Total (montant en XOF) dû", true, "FCFA", "Total dû (FCFA)"],
    ["Prix  (EUR)  unitaire", false, "EUR", "Prix unitaire"],
    ["Loyer cible", true, undefined, "Loyer cible (FCFA)"],
    ["Loyer cible", true, "", "Loyer cible (FCFA)"],
    ["Loyer cible (FCFA)", true, "   ", "Loyer cible"],
    ["Loyer cible", true, " $ ", "Loyer cible ($)"],
    ["Loyer cible ($)", true, "$", "Loyer cible ($)"],
  ])("libelleAvecDevise(%j, %s, %j) = %j", (libelle, montant, devise, attendu) => {
    expect(libelleAvecDevise(libelle, montant, devise)).toBe(attendu);
  });
});

describe("nombres dans les champs de saisie", () => {
  it.each<[unknown, string, boolean, string]>([
    ["", "montant", false, ""],
    [undefined, "entier", false, ""],
    [25000, "montant", false, "25 000"],
    [25000, "montant", true, "25000"],
    ["25 000", "montant", true, "25 000"],
    [1234.9, "entier", false, "1 234"],
    [-1234.9, "montant", false, "-1 234"],
    [-0.5, "entier", false, "0"],
    ["1\u00a0234,5", "decimal", false, "1 234,5"],
    [12345.5, "decimal", false, "12 345,5"],
    [2.718281, "decimal", false, "2,7183"],
    [-1500, "decimal", false, "-1 500"],
    [3, "decimal", false, "3"],
    [1.00005, "decimal", false, "1,0001"],
    [-1.00005, "decimal", false, "-1,0001"],
    [0.00001, "decimal", false, "0"],
    ["abc", "montant", false, "abc"],
    ["12-3", "entier", false, "12-3"],
  ])("afficherNombre(%j, %s, focus %s) = %j", (valeur, type, focus, attendu) => {
    expect(afficherNombre(valeur, type, focus)).toBe(attendu);
  });

  it.each<[string, boolean, number | ""]>([
    ["25 000", false, 25000],
    ["25\u202f000", false, 25000],
    ["10,5", false, 105],
    ["10.5", false, 105],
    ["1,5", true, 1.5],
    ["1 234,56", true, 1234.56],
    ["-12", false, -12],
    ["12-3", false, ""],
    ["1.2.3", true, ""],
    ["", false, ""],
    ["-", false, ""],
    [".", true, ""],
    ["-.", true, ""],
    ["abc", false, ""],
    ["12abc", false, 12],
    ["-.5", true, -0.5],
    ["5.", true, 5],
    ["1e5", false, 15],
  ])("lireNombreSaisi(%j, décimales %s) = %j", (texte, decimales, attendu) => {
    expect(lireNombreSaisi(texte, decimales)).toBe(attendu);
  });
});

describe("pays", () => {
  it("garde les treize pays dans l'ordre, le Congo en troisième", () => {
    expect(tablePays.map((p) => p.code)).toEqual([
      "CM",
      "CF",
      "CG",
      "GA",
      "TD",
      "BJ",
      "BF",
      "CI",
      "ML",
      "NE",
      "SN",
      "TG",
      "CD",
    ]);
    expect(paysParCode("CD")).toEqual({
      nom: "République démocratique du Congo",
      code: "CD",
      indicatif: "+243",
      devise: "CDF",
      deviseAffichee: "CDF",
    });
  });

  it.each(["ZZ", "", "cg", undefined, null])("un code inconnu (%j) donne la République du Congo", (code) => {
    expect(paysParCode(code)).toMatchObject({ nom: "République du Congo", code: "CG", indicatif: "+242" });
  });
});
