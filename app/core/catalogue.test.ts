import {
  appliquerCalculs,
  catalogue,
  codeAuto,
  moduleParId,
  moduleParTable,
  valeursParDefaut,
} from "./catalogue";
import { validerDate } from "./formats";
import type { DefinitionModule, ValeursFiche } from "./types";

const indicateur = (module: DefinitionModule, libelle: string) => {
  const i = module.indicateurs.find((x) => x.libelle === libelle);
  if (!i) throw new Error(`indicateur absent : ${libelle}`);
  return i.formule;
};
const [biens, locations, travaux, taxes, tresorerie, baux] = catalogue;
const calcul = (module: DefinitionModule, cle: string, valeurs: ValeursFiche) =>
  appliquerCalculs(module, valeurs)[cle];

describe("catalogue", () => {
  it("garde l'ordre des six modules, leurs magasins et quatre indicateurs chacun", () => {
    expect(catalogue.map((m) => [m.id, m.table, m.nomCourt])).toEqual([
      ["module1", "biens_immobiliers", "Biens"],
      ["module2", "locations_loyers", "Locations"],
      ["module3", "travaux_entretien", "Travaux"],
      ["module4", "taxes_obligations", "Taxes & Impôts"],
      ["module5", "tresorerie_propriete", "Rentabilité"],
      ["module6", "baux_locataires", "Baux"],
    ]);
    for (const m of catalogue) {
      expect(m.indicateurs).toHaveLength(4);
      const cles = m.champs.map((c) => c.cle);
      expect(new Set(cles).size).toBe(cles.length);
      for (const colonne of [...m.colonnes, m.triDefaut.colonne]) expect(cles).toContain(colonne);
      expect(m.champs.filter((c) => c.type === "statut")[0]?.cle).toBe("statut");
    }
  });

  it.each([
    ["module3", "module3"],
    ["module9", "module1"],
    ["", "module1"],
    [undefined, "module1"],
  ])("moduleParId(%j) donne %s", (id, attendu) => {
    expect(moduleParId(id).id).toBe(attendu);
  });

  it("un module qui liste son statut le met parmi les six colonnes que montre sa liste complète", () => {
    const horsListe = catalogue
      .filter((m) => {
        const statut = m.colonnes.findIndex((cle) => m.champs.find((c) => c.cle === cle)?.type === "statut");
        return statut >= 6;
      })
      .map((m) => m.nom);
    expect(horsListe).toEqual([]);
  });

  it("moduleParTable ne retombe sur aucun module", () => {
    expect(moduleParTable("taxes_obligations")?.id).toBe("module4");
    expect(moduleParTable("comptes")).toBeUndefined();
  });

  it("propose un code automatique et la date du jour à la création", () => {
    const instant = new Date(2026, 10, 5, 9, 30, 0, 412);
    expect(codeAuto("BIE", instant)).toBe(`BIE-2026-${String(instant.getTime()).slice(-4)}`);
    // Same millisecond, same code: uniqueness is the record id's job, not the code's.
    expect(codeAuto("LOC", instant)).toBe(codeAuto("LOC", new Date(instant.getTime())));
    const prefixes = catalogue.map((m) => String(m.champs[0].auto?.()).slice(0, 9));
    const annee = new Date().getFullYear();
    expect(prefixes).toEqual(["BIE", "LOC", "TRA", "TAX", "CAI", "BAI"].map((p) => `${p}-${annee}-`));
    for (const m of catalogue) {
      const defauts = valeursParDefaut(m);
      const champDate = m.champs.find((c) => c.type === "date")!;
      expect(validerDate(String(defauts[champDate.cle])).valide).toBe(true);
      expect(String(defauts[m.champs[0].cle])).toMatch(/^[A-Z]{3}-\d{4}-\d{4}$/);
    }
  });

  it("a des exemples complets, aux options connues, qui renvoient à des biens existants", () => {
    const codes: Record<string, unknown[]> = {
      biens_immobiliers: biens.exemples.map((e) => e.code_bien),
      baux_locataires: baux.exemples.map((e) => e.numero_bail),
    };
    for (const m of catalogue) {
      expect(m.exemples).toHaveLength(3);
      for (const exemple of m.exemples) {
        for (const champ of m.champs) {
          const v = exemple[champ.cle];
          if (champ.obligatoire && champ.type !== "calcule")
            expect(v, `${m.id}.${champ.cle}`).not.toBe(undefined);
          if (champ.options) expect(champ.options).toContain(v);
          // An optional field an example leaves out (an open-ended lease's end) is checked only when set.
          if (v === undefined && !champ.obligatoire) continue;
          if (champ.type === "date") expect(validerDate(String(v)).valide).toBe(true);
          if (champ.type === "reference") expect(codes[champ.reference!]).toContain(v);
        }
      }
    }
  });

  it("rattache chaque quittance d'exemple au bail d'exemple de son locataire, qui en fixe le montant", () => {
    // Untied, a tenant's arrears showed as late on the dashboard and nowhere on his lease or its reminders,
    // and preparing November again billed the month twice.
    for (const q of locations.exemples) {
      const bail = baux.exemples.find((b) => b.numero_bail === q.numero_bail);
      expect(bail, String(q.reference_loyer)).toBeDefined();
      expect([q.code_bien, q.lot, q.locataire_nom, q.telephone]).toEqual([
        bail!.code_bien,
        bail!.lot,
        bail!.locataire_nom,
        bail!.telephone,
      ]);
      expect(q.prix_unitaire).toBe(Number(bail!.loyer_mensuel) + Number(bail!.charges_mensuelles ?? 0));
    }
  });
});

describe("champs calculés", () => {
  it.each<[DefinitionModule, string, ValeursFiche, number]>([
    [biens, "valeur_stock", { quantite_stock: 4, prix_unitaire: 9500000 }, 38000000],
    [biens, "valeur_stock", { quantite_stock: -2, prix_unitaire: 1000 }, 0],
    [biens, "valeur_stock", { quantite_stock: "", prix_unitaire: 1000 }, 0],
    [locations, "montant_total", { quantite: 3, prix_unitaire: 110000 }, 330000],
    [locations, "reste_a_payer", { quantite: 1, prix_unitaire: 110000, montant_verse: 65000 }, 45000],
    // Overpaid: no credit, the arrears stay at 0.
    [locations, "reste_a_payer", { quantite: 1, prix_unitaire: 110000, montant_verse: 200000 }, 0],
    [travaux, "reste_a_payer", { quantite: -1, prix_unitaire: 50000, montant_verse: -10 }, 10],
    [travaux, "montant_total", { quantite: "2", prix_unitaire: "45000" }, 90000],
    [taxes, "reste_a_payer", { montant_attendu: 240000, montant_verse: 120000 }, 120000],
    [taxes, "reste_a_payer", { montant_attendu: 100, montant_verse: 500 }, 0],
    [taxes, "reste_a_payer", { montant_attendu: "abc" }, 0],
  ])("%#: %s.%s", (module, cle, valeurs, attendu) => {
    expect(calcul(module, cle, valeurs)).toBe(attendu);
  });
});

describe("indicateurs", () => {
  // What the owner owes on works and taxes is "to pay"; what tenants owe stays "to collect".
  it.each([
    [
      "Biens",
      biens,
      ["Valeur totale du patrimoine", "Biens sans lot renseigné", "Biens (Loué)", "Total biens"],
    ],
    ["Locations", locations, ["Total dû", "Reste à recouvrer", "Locations (Payé)", "Total locations"]],
    ["Travaux", travaux, ["Coût total", "Reste à payer", "Travaux (Terminé)", "Total travaux"]],
    [
      "Taxes",
      taxes,
      ["Total encaissé", "Reste à payer", "Taxes & Impôts (Acquitté)", "Total taxes & impôts"],
    ],
  ])("nomme les indicateurs de %s", (_nom, module, libelles) => {
    expect(module.indicateurs.map((i) => i.libelle)).toEqual(libelles);
  });

  it("laisse une fiche « Annulée » hors des sommes mais la compte dans les totaux", () => {
    const annulee = {
      statut: "Annulée",
      quantite: 1,
      prix_unitaire: 1000,
      montant_total: 1000,
      reste_a_payer: 1000,
    };
    const payee = { statut: "Payé", montant_total: 500, reste_a_payer: 0 };
    expect(indicateur(locations, "Total dû")([annulee, payee])).toBe(500);
    expect(indicateur(locations, "Reste à recouvrer")([annulee, payee])).toBe(0);
    expect(indicateur(locations, "Locations (Payé)")([annulee, payee])).toBe(1);
    expect(indicateur(locations, "Total locations")([annulee, payee])).toBe(2);
    expect(indicateur(biens, "Total biens")([{ statut: "Annulée" }])).toBe(1);
    expect(indicateur(biens, "Valeur totale du patrimoine")([{ statut: "Annulée", valeur_stock: 9 }])).toBe(
      0,
    );
    expect(indicateur(taxes, "Total taxes & impôts")([{ statut: "Annulée" }])).toBe(1);
    expect(indicateur(taxes, "Total encaissé")([{ statut: "Annulée", montant_verse: 7 }])).toBe(0);
    expect(indicateur(travaux, "Total travaux")([{ statut: "Annulée" }])).toBe(1);
  });

  it("compte en sortie un flux sans sens, et lit « entr » sans casse", () => {
    const flux = [
      { type_mouvement: "ENTRÉE", montant_mvt: 1000, statut: "Encaissé" },
      { type_mouvement: "", montant_mvt: 300, statut: "Payé" },
      { montant_mvt: 200, statut: "Payé" },
      { type_mouvement: "Entrée", montant_mvt: 5000, statut: "Annulée" },
    ];
    expect(indicateur(tresorerie, "Total entrées")(flux)).toBe(1000);
    expect(indicateur(tresorerie, "Total sorties")(flux)).toBe(500);
    expect(indicateur(tresorerie, "Solde net")(flux)).toBe(500);
    expect(indicateur(tresorerie, "Rentabilité (Encaissé)")(flux)).toBe(1);
  });

  it("compte les baux en cours, leurs loyers et ceux qui finissent dans 60 jours", () => {
    vi.useFakeTimers({ now: new Date(2026, 11, 13, 10) });
    const bail = (v: ValeursFiche) => ({
      date_debut: "01/01/2026",
      loyer_mensuel: 100000,
      statut: "En cours",
      ...v,
    });
    const fiches = [
      bail({ charges_mensuelles: 10000 }),
      bail({ statut: "Préavis", date_fin: "31/01/2027" }),
      bail({ date_fin: "11/02/2027" }),
      bail({ date_fin: "12/02/2027" }),
      bail({ statut: "Terminé" }),
      bail({ date_fin: "12/12/2026" }),
      bail({ date_debut: "14/12/2026" }),
      bail({ date_debut: "" }),
    ];
    try {
      expect(indicateur(baux, "Baux en cours")(fiches)).toBe(4);
      expect(indicateur(baux, "Loyers mensuels des baux en cours")(fiches)).toBe(410000);
      expect(indicateur(baux, "Baux finissant dans 60 jours")(fiches)).toBe(2);
      expect(indicateur(baux, "Total baux")(fiches)).toBe(8);
    } finally {
      vi.useRealTimers();
    }
  });

  it("laisse une remise d'espèces hors des entrées et des sorties de la trésorerie", () => {
    const flux = [
      { type_mouvement: "Entrée", categorie_flux: "Loyer encaissé", montant_mvt: 1000, statut: "Encaissé" },
      { type_mouvement: "Entrée", categorie_flux: "Remise d'espèces", montant_mvt: 700, statut: "Validé" },
    ];
    expect(indicateur(tresorerie, "Total entrées")(flux)).toBe(1000);
    expect(indicateur(tresorerie, "Solde net")(flux)).toBe(1000);
  });

  it("compte comme « Biens sans lot renseigné » un bien sans unité, à zéro ou « Stock bas »", () => {
    const alerte = indicateur(biens, "Biens sans lot renseigné");
    expect(
      alerte([
        { quantite_stock: 0 },
        { quantite_stock: "" },
        {},
        { quantite_stock: -1 },
        { quantite_stock: 3, statut: "Stock bas" },
        { quantite_stock: 2 },
        { quantite_stock: 2, seuil_alerte: 5 },
      ]),
    ).toBe(6);
  });
});
