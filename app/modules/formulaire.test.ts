import { appliquerCalculs, catalogue, dateDuJour, moduleParId } from "../core";
import {
  changerValeur,
  champsCreationRapide,
  champsMasquesDuRole,
  champsVisibles,
  cleAffichage,
  cleBrouillon,
  ecrireBrouillon,
  lireBrouillon,
  sansChampsMasques,
  supprimerBrouillon,
  validerCleUnique,
  validerCreationRapide,
  validerValeurs,
  valeursInitiales,
  valeursNouvelle,
} from "./formulaire";

const biens = moduleParId("module1");
const locations = moduleParId("module2");
const travaux = moduleParId("module3");

class StockageMemoire {
  private m = new Map<string, string>();
  getItem = (k: string) => this.m.get(k) ?? null;
  setItem = (k: string, v: string) => void this.m.set(k, String(v));
  removeItem = (k: string) => void this.m.delete(k);
  clear = () => this.m.clear();
}
beforeEach(() => {
  vi.stubGlobal("localStorage", new StockageMemoire());
});
afterEach(() => vi.unstubAllGlobals());

describe("valeurs d'une nouvelle fiche", () => {
  it("propose un code LOC, la date du jour, le premier statut et un bien vide", () => {
    const v = valeursInitiales(locations);
    expect(v.reference_loyer).toMatch(new RegExp(`^LOC-${new Date().getFullYear()}-\\d{4}$`));
    expect(v.date_echeance).toBe(dateDuJour());
    expect(v.statut).toBe("Payé");
    expect(v.code_bien).toBe("");
    expect(v.quantite).toBe("");
    expect(valeursInitiales(moduleParId("module5")).type_mouvement).toBe("Entrée");
  });

  it("reprend le brouillon du module et du mode, les vides prenant la valeur par défaut", () => {
    ecrireBrouillon("module1", false, { code_bien: "BIE-2026-0001", designation_bien: "Villa", statut: "" });
    const v = valeursNouvelle(biens, false);
    expect([v.code_bien, v.designation_bien, v.statut]).toEqual(["BIE-2026-0001", "Villa", "Loué"]);
    expect(valeursNouvelle(biens, true).designation_bien).toBe("");
    expect(localStorage.getItem(cleBrouillon("module1", false))).toContain("Villa");
    expect(cleBrouillon("module1", true)).toBe("vantro-draft-module1-form");
    supprimerBrouillon("module1", false);
    expect(lireBrouillon("module1", false)).toEqual({});
  });

  it("ignore un brouillon illisible et un stockage qui refuse l'écriture", () => {
    localStorage.setItem("vantro-draft-module2-op", "{pas du json");
    expect(lireBrouillon("module2", false)).toEqual({});
    localStorage.setItem = () => {
      throw new Error("plein");
    };
    expect(() => ecrireBrouillon("module2", false, { a: 1 })).not.toThrow();
  });
});

describe("validation du formulaire", () => {
  const valide = {
    ...valeursInitiales(locations),
    code_bien: "KLV-2026-002",
    locataire_nom: "A. Mbemba",
    telephone: "+242 06 000 00 00",
    periode_loyer: "Novembre 2026",
    quantite: 3,
    prix_unitaire: 110000,
    montant_verse: 400000,
  };

  it("calcule le total et un arriéré jamais négatif", () => {
    const c = appliquerCalculs(locations, valide);
    expect([c.montant_total, c.reste_a_payer]).toEqual([330000, 0]);
    expect(validerValeurs(locations, c)).toEqual({});
  });

  it.each([
    ["code_bien", "", "Le champ « Code bien » est obligatoire."],
    ["statut", "", "Le champ « Statut loyer » est obligatoire."],
    ["locataire_nom", "   ", "Le champ « Nom locataire » est obligatoire."],
    ["date_echeance", "31/04/2026", "La date 31/04/2026 n'existe pas dans le calendrier."],
    ["date_echeance", "5/3/2024", "Format attendu : JJ/MM/AAAA (ex. 20/11/2026)."],
    ["quantite", -1, "Le champ « Mois facturés » ne peut pas être négatif."],
    ["montant_verse", -5, "Le champ « Montant encaissé » ne peut pas être négatif."],
  ])("%s = %j donne son message", (cle, valeur, message) => {
    const erreurs = validerValeurs(locations, appliquerCalculs(locations, { ...valide, [cle]: valeur }));
    expect(erreurs).toEqual({ [cle]: message });
  });

  it("garde une quittance préparée après une avance, dont le solde antérieur est un crédit", () => {
    // Refused, such a receipt could no longer be corrected through its form at all.
    const apresAvance = { ...valide, numero_bail: "BAI-1", solde_anterieur: -50000 };
    expect(validerValeurs(locations, appliquerCalculs(locations, apresAvance))).toEqual({});
  });
});

describe("validation du formulaire d'un bail", () => {
  const baux = moduleParId("module6");
  const bail = {
    ...valeursInitiales(baux),
    numero_bail: "BAI-1",
    code_bien: "KLV-2026-002",
    locataire_nom: "A. Mbemba",
    telephone: "+242 06 000 00 00",
    date_debut: "01/03/2026",
    loyer_mensuel: 100000,
  };

  it.each([
    ["un bail ouvert", {}, {}],
    ["une fin le jour du début", { date_fin: "01/03/2026" }, {}],
    [
      "une fin avant le début",
      { date_fin: "28/02/2026" },
      { date_fin: "La fin du bail ne peut pas précéder son début." },
    ],
    ["le 31 comme échéance", { jour_echeance: 31 }, {}],
    [
      "le 40 comme échéance",
      { jour_echeance: 40 },
      { jour_echeance: "Le champ « Jour d'échéance » doit être compris entre 1 et 31." },
    ],
    [
      "le 0 comme échéance",
      { jour_echeance: 0 },
      { jour_echeance: "Le champ « Jour d'échéance » doit être compris entre 1 et 31." },
    ],
    [
      "une révision en pourcentage sans taux ni périodicité",
      { revision_type: "Pourcentage périodique" },
      {
        revision_taux: "Une révision en pourcentage demande un taux supérieur à zéro.",
        revision_periode: "Une révision en pourcentage demande une périodicité d'au moins un an.",
      },
    ],
    [
      "une révision en pourcentage complète",
      { revision_type: "Pourcentage périodique", revision_taux: 2.5, revision_periode: 3 },
      {},
    ],
    [
      "une révision à une date sans date ni montant",
      { revision_type: "Nouveau montant à une date", revision_taux: 5 },
      {
        revision_date: "Une révision à une date demande la date de révision.",
        revision_montant: "Une révision à une date demande le nouveau loyer, supérieur à zéro.",
      },
    ],
    [
      "une révision à une date d'une date impossible",
      { revision_type: "Nouveau montant à une date", revision_date: "31/02/2027", revision_montant: 110000 },
      { revision_date: "La date 31/02/2027 n'existe pas dans le calendrier." },
    ],
    ["sans révision, les champs de révision vides", { revision_type: "Aucune", revision_taux: "" }, {}],
  ])("%s", (_cas, changes, attendu) => {
    expect(validerValeurs(baux, appliquerCalculs(baux, { ...bail, ...changes }))).toEqual(attendu);
  });

  it("la création rapide refuse les mêmes baux", () => {
    expect(validerCreationRapide(baux, { ...bail, jour_echeance: 32 }).erreur).toBe(
      "Le champ « Jour d'échéance » doit être compris entre 1 et 31.",
    );
    expect(validerCreationRapide(baux, { ...bail, date_fin: "01/01/2026" }).erreur).toBe(
      "La fin du bail ne peut pas précéder son début.",
    );
    expect(validerCreationRapide(baux, bail).erreur).toBeNull();
  });
});

describe("références et création rapide", () => {
  const parc = [
    { id: "b1", code_bien: "KLV-2026-002", prix_unitaire: 9500000, loyer_mensuel: 110000 },
  ] as never[];

  it.each([
    // A rental takes the property's target rent, never its unit value.
    [locations, " KLV-2026-002 ", 110000],
    // A works record takes nothing from the property.
    [travaux, "KLV-2026-002", 1],
    [locations, "INCONNU", 1],
  ])("choisir le bien %#", (module, code, prix) => {
    const v = changerValeur(module, { prix_unitaire: 1 }, "code_bien", code, { biens_immobiliers: parc });
    expect(v).toMatchObject({ prix_unitaire: prix, code_bien: code });
  });

  it.each([
    // The receipt number names a rental, not the property code that follows it.
    [
      locations,
      { reference_loyer: " QTT-1 ", code_bien: "B-1" },
      null,
      { reference_loyer: "Le code QTT-1 existe déjà dans ce module." },
    ],
    [locations, { reference_loyer: "QTT-2", code_bien: "B-1" }, null, {}],
    // Editing a record keeps its own key.
    [locations, { reference_loyer: "QTT-1" }, "l1", {}],
    [
      locations,
      { reference_loyer: "QTT-1" },
      "l2",
      { reference_loyer: "Le code QTT-1 existe déjà dans ce module." },
    ],
    [biens, { code_bien: "B-1" }, null, { code_bien: "Le code B-1 existe déjà dans ce module." }],
    [biens, { code_bien: "  " }, null, {}],
  ])("clé en double %#", (module, valeurs, idEdition, attendu) => {
    const existantes = [
      { id: "l1", reference_loyer: "QTT-1", code_bien: "B-1" },
      { id: "b1", code_bien: "B-1" },
    ] as never[];
    expect(validerCleUnique(module, valeurs, existantes, idEdition)).toEqual(attendu);
  });

  it.each([
    [{ designation: "Loyer Mbemba", reference_mvt: "CAI-1", id: "x" }, "Loyer Mbemba"],
    [{ designation: " ", code_bien: " BIE-1 ", id: "x" }, "BIE-1"],
    [{ reference_loyer: "", numero: "N-7", id: "x" }, "N-7"],
    [{ id: "uuid-1" }, "uuid-1"],
  ])("clé d'affichage de %j : %j", (fiche, cle) => {
    expect(cleAffichage(fiche)).toBe(cle);
  });

  it("offre chaque champ obligatoire du module cible, au-delà des six premiers", () => {
    for (const module of catalogue) {
      const offerts = new Set(champsCreationRapide(module).map((c) => c.cle));
      for (const c of module.champs) {
        if (c.obligatoire && c.type !== "calcule") expect(offerts).toContain(c.cle);
      }
    }
    expect(champsCreationRapide(biens).map((c) => c.cle)).toEqual([
      "code_bien",
      "designation_bien",
      "type_bien",
      "adresse_quartier",
      "date_acquisition",
      "quantite_stock",
      "prix_unitaire",
      "loyer_mensuel",
      "statut",
    ]);
  });

  it("vérifie tout le module cible et s'arrête à la première faute", () => {
    const depart = valeursInitiales(biens);
    expect(validerCreationRapide(biens, depart).erreur).toBe("Le champ « Nom du bien » est obligatoire.");
    const rempli = {
      ...depart,
      designation_bien: "Villa",
      adresse_quartier: "Moungali",
      quantite_stock: 1,
      prix_unitaire: 100,
      loyer_mensuel: 50,
    };
    expect(validerCreationRapide(biens, { ...rempli, date_acquisition: "30/02/2024" }).erreur).toBe(
      "Date achat / Titre : La date 30/02/2024 n'existe pas dans le calendrier.",
    );
    const ok = validerCreationRapide(biens, rempli);
    expect(ok.erreur).toBeNull();
    expect(ok.valeurs.valeur_stock).toBe(100);
  });
});

describe("formulaire d'un rôle sans montants", () => {
  const taxes = moduleParId("module4");
  // Each form as the LAN server sends its record to an operator: every field but the money ones.
  const sansArgent = {
    module1: {
      code_bien: "B-1",
      designation_bien: "Villa",
      type_bien: "Studio",
      adresse_quartier: "Moungali",
      date_acquisition: "12/09/2022",
      quantite_stock: 2,
      statut: "Loué",
    },
    module3: {
      reference_travaux: "TRA-1",
      date_intervention: "18/11/2026",
      code_bien: "B-1",
      corps_etat: "Plomberie / Sanitaire",
      artisan_prestataire: "Massamba",
      quantite: 2,
      statut: "En cours",
    },
    module4: {
      reference_taxe: "TAX-1",
      date_limite: "30/11/2026",
      code_bien: "B-1",
      type_obligation: "Impôt foncier bâti",
      organisme: "Impôts",
      exercice: "2026",
      statut: "À payer",
    },
  } as const;

  it.each([
    ["operateur", biens, ["prix_unitaire", "valeur_stock", "loyer_mensuel"]],
    ["lecteur", travaux, ["prix_unitaire", "montant_total", "montant_verse", "reste_a_payer"]],
    ["operateur", taxes, ["montant_attendu", "montant_verse", "reste_a_payer"]],
    // Receipts come whole: the amount owed is what an operator collects.
    ["operateur", locations, []],
    ["gestionnaire", biens, []],
    ["proprietaire", taxes, []],
  ])("%s, module %# : champs non reçus", (role, module, attendus) => {
    expect([...champsMasquesDuRole(module, role)]).toEqual(attendus);
  });

  it.each([
    ["biens", biens],
    ["travaux", travaux],
    ["taxes", taxes],
  ])("%s : enregistrable sans ses montants par un opérateur seulement", (_nom, module) => {
    const valeurs = appliquerCalculs(module, sansArgent[module.id as keyof typeof sansArgent]);
    const masques = champsMasquesDuRole(module, "operateur");
    expect(validerValeurs(module, valeurs, masques)).toEqual({});
    expect(champsVisibles(module, valeurs, masques).filter((c) => masques.has(c.cle))).toEqual([]);
    // What is sent carries none of them, not even the zeros computed from nothing.
    expect(Object.keys(sansChampsMasques(valeurs, masques)).filter((c) => masques.has(c))).toEqual([]);
    // The owner's form still asks for them.
    const manquants = Object.keys(
      validerValeurs(module, valeurs, champsMasquesDuRole(module, "proprietaire")),
    );
    expect(manquants.length).toBeGreaterThan(0);
    expect(manquants.every((c) => masques.has(c))).toBe(true);
    // Every other rule still holds where the money is hidden.
    const date = module.champs.find((c) => c.type === "date")!.cle;
    expect(Object.keys(validerValeurs(module, { ...valeurs, [date]: "31/04/2026" }, masques))).toEqual([
      date,
    ]);
  });

  it("la création rapide d'un bien par un opérateur ne demande ni n'envoie ses montants", () => {
    const masques = champsMasquesDuRole(biens, "operateur");
    expect(champsCreationRapide(biens, masques).map((c) => c.cle)).not.toContain("prix_unitaire");
    const r = validerCreationRapide(biens, { ...valeursInitiales(biens), ...sansArgent.module1 }, masques);
    expect(r.erreur).toBeNull();
    expect(Object.keys(r.valeurs).filter((c) => masques.has(c))).toEqual([]);
    expect(validerCreationRapide(biens, { ...valeursInitiales(biens), ...sansArgent.module1 }).erreur).toBe(
      "Le champ « Valeur unitaire » est obligatoire.",
    );
  });
});
