import { describe, expect, it } from "vitest";
import { catalogue, lireDate, type ValeursFiche } from "../core";
import { proposerCloture, verifierCloture, verifierDepot, verifierPaiement } from "../baux";
import {
  anneesDisponibles,
  depotsDeGarantie,
  formaterPourcentage,
  rentabiliteDuBien,
  rentabiliteParBien,
  resumeDuMois,
  tresorerieDouzeMois,
  type TablesCockpit,
} from "./regles";

// 13 December 2026, local time.
const AUJOURDHUI = new Date(2026, 11, 13, 10, 0, 0);

let n = 0;
const fiche = (v: ValeursFiche): ValeursFiche => ({
  id: `f${++n}`,
  est_exemple: false,
  est_formation: false,
  ...v,
});
const bien = (code: string, valeur: number | "", v: ValeursFiche = {}) =>
  fiche({ code_bien: code, designation_bien: `Bien ${code}`, valeur_stock: valeur, statut: "Loué", ...v });
const loyer = (date: string, total: number, verse: number, v: ValeursFiche = {}) =>
  fiche({
    reference_loyer: `LOC-${n}`,
    date_echeance: date,
    code_bien: "B1",
    locataire_nom: "Mme Okemba",
    montant_total: total,
    montant_verse: verse,
    reste_a_payer: Math.max(0, total - verse),
    statut: verse >= total ? "Payé" : "Partiel",
    ...v,
  });
const travaux = (date: string, total: number, verse: number, v: ValeursFiche = {}) =>
  fiche({
    reference_travaux: `TRA-${n}`,
    date_intervention: date,
    code_bien: "B1",
    corps_etat: "Plomberie / Sanitaire",
    montant_total: total,
    montant_verse: verse,
    reste_a_payer: Math.max(0, total - verse),
    statut: "En cours",
    ...v,
  });
const taxe = (date: string, attendu: number, verse: number, v: ValeursFiche = {}) =>
  fiche({
    reference_taxe: `TAX-${n}`,
    date_limite: date,
    code_bien: "B1",
    type_obligation: "Impôt foncier bâti",
    montant_attendu: attendu,
    montant_verse: verse,
    reste_a_payer: Math.max(0, attendu - verse),
    statut: "À payer",
    ...v,
  });
const flux = (date: string, sens: string, categorie: string, montant: number, v: ValeursFiche = {}) =>
  fiche({
    reference_mvt: `CAI-${n}`,
    date_mvt: date,
    code_bien: "B1",
    type_mouvement: sens,
    categorie_flux: categorie,
    montant_mvt: montant,
    statut: "Validé",
    ...v,
  });

function tables(t: {
  biens?: ValeursFiche[];
  loyers?: ValeursFiche[];
  travaux?: ValeursFiche[];
  taxes?: ValeursFiche[];
  tresorerie?: ValeursFiche[];
  baux?: ValeursFiche[];
}): TablesCockpit {
  const [b, l, w, x, c, k] = catalogue.map((m) => m.table);
  return {
    [b]: t.biens ?? [bien("B1", 1_000_000)],
    [l]: t.loyers ?? [],
    [w]: t.travaux ?? [],
    [x]: t.taxes ?? [],
    [c]: t.tresorerie ?? [],
    [k]: t.baux ?? [],
  };
}

const exemple = (f: ValeursFiche) => ({ ...f, est_exemple: true });
const formation = (f: ValeursFiche) => ({ ...f, est_formation: true });

describe("règle de comptage", () => {
  // Each case: records, then what the month, the chart's current month and the year's row of B1 must say.
  const cas: {
    nom: string;
    t: TablesCockpit;
    attendus: number;
    encaisses: number;
    impayes: number;
    entreesDecembre: number;
    sortiesDecembre: number;
    netB1: number;
  }[] = [
    {
      nom: "frontière de mois : le 30/11 compte en novembre, le 01/12 en décembre",
      t: tables({ loyers: [loyer("30/11/2026", 100_000, 100_000), loyer("01/12/2026", 80_000, 80_000)] }),
      attendus: 80_000,
      encaisses: 80_000,
      impayes: 0,
      entreesDecembre: 80_000,
      sortiesDecembre: 0,
      netB1: 180_000,
    },
    {
      nom: "paiement partiel : l'encaissé compte, le reste échu est un impayé",
      t: tables({ loyers: [loyer("05/12/2026", 150_000, 60_000), loyer("20/12/2026", 50_000, 0)] }),
      attendus: 200_000,
      encaisses: 60_000,
      impayes: 90_000,
      entreesDecembre: 60_000,
      sortiesDecembre: 0,
      netB1: 60_000,
    },
    {
      nom: "exemples seuls : ils comptent",
      t: tables({ loyers: [exemple(loyer("02/12/2026", 70_000, 30_000))] }),
      attendus: 70_000,
      encaisses: 30_000,
      impayes: 40_000,
      entreesDecembre: 30_000,
      sortiesDecembre: 0,
      netB1: 30_000,
    },
    {
      nom: "exemples à côté de fiches réelles : ils ne comptent plus",
      t: tables({
        loyers: [exemple(loyer("02/12/2026", 70_000, 30_000)), loyer("03/12/2026", 10_000, 10_000)],
      }),
      attendus: 10_000,
      encaisses: 10_000,
      impayes: 0,
      entreesDecembre: 10_000,
      sortiesDecembre: 0,
      netB1: 10_000,
    },
    {
      // A deposit is owed back: never income (mended; it used to count as income).
      nom: "un flux de trésorerie qui reflète un loyer n'est pas compté deux fois, une caution jamais",
      t: tables({
        loyers: [loyer("05/12/2026", 100_000, 100_000)],
        tresorerie: [
          flux("05/12/2026", "Entrée", "Loyer encaissé", 100_000),
          flux("06/12/2026", "Entrée", "Caution reçue", 200_000),
          flux("07/12/2026", "Sortie", "Travaux & Réparations", 40_000),
          flux("08/12/2026", "Sortie", "Eau & Électricité", 15_000),
          flux("09/12/2026", "", "Crédit immobilier", 5_000),
          flux("10/12/2026", "Sortie", "Eau & Électricité", 99_000, { statut: "Prévu" }),
        ],
      }),
      attendus: 100_000,
      encaisses: 100_000,
      impayes: 0,
      entreesDecembre: 100_000,
      sortiesDecembre: 20_000,
      netB1: 80_000,
    },
    {
      nom: "travaux et taxes comptent ce qui a été réglé, à leur date",
      t: tables({
        travaux: [travaux("15/12/2026", 100_000, 30_000)],
        taxes: [taxe("31/12/2026", 50_000, 50_000), taxe("31/01/2027", 70_000, 70_000)],
      }),
      attendus: 0,
      encaisses: 0,
      impayes: 0,
      entreesDecembre: 0,
      sortiesDecembre: 80_000,
      netB1: -80_000,
    },
    {
      nom: "le mode formation et les fiches annulées ne comptent jamais",
      t: tables({
        loyers: [
          formation(loyer("05/12/2026", 500_000, 100_000)),
          loyer("06/12/2026", 300_000, 300_000, { statut: "Annulée" }),
        ],
        travaux: [formation(travaux("05/12/2026", 9_000, 9_000))],
        tresorerie: [formation(flux("05/12/2026", "Entrée", "Caution reçue", 7_000))],
      }),
      attendus: 0,
      encaisses: 0,
      impayes: 0,
      entreesDecembre: 0,
      sortiesDecembre: 0,
      netB1: 0,
    },
  ];

  it.each(cas)("$nom", (c) => {
    const mois = resumeDuMois(c.t, AUJOURDHUI);
    expect([mois.loyersAttendus, mois.loyersEncaisses, mois.impayes]).toEqual([
      c.attendus,
      c.encaisses,
      c.impayes,
    ]);
    const decembre = tresorerieDouzeMois(c.t, AUJOURDHUI)[11];
    expect([decembre.libelle, decembre.entrees, decembre.sorties, decembre.net]).toEqual([
      "Décembre 2026",
      c.entreesDecembre,
      c.sortiesDecembre,
      c.entreesDecembre - c.sortiesDecembre,
    ]);
    expect(rentabiliteDuBien(c.t, "B1", 2026).net).toBe(c.netB1);
  });

  it("un bien sans valeur n'a pas de rendement (pas 0 %), un bien valorisé en a un", () => {
    const t = tables({
      biens: [
        bien("B1", ""),
        bien("B2", 2_000_000),
        bien("B3", "", { quantite_stock: 2, prix_unitaire: 500_000 }),
      ],
      loyers: [
        loyer("05/03/2026", 100_000, 100_000),
        loyer("05/03/2026", 50_000, 50_000, { code_bien: "B2" }),
      ],
    });
    const { lignes } = rentabiliteParBien(t, 2026);
    expect(lignes.map((l) => [l.codeBien, l.rendement])).toEqual([
      ["B1", null],
      ["B2", 2.5],
      ["B3", 0],
    ]);
    expect(lignes.map((l) => formaterPourcentage(l.rendement))).toEqual(["—", "2,50 %", "0,00 %"]);
  });

  it("le rapport : totaux égaux à la somme des lignes, code inconnu gardé, autre année exclue", () => {
    const t = tables({
      biens: [bien("B2", 4_000_000), bien("B1", 1_000_000)],
      loyers: [
        loyer("05/03/2026", 100_000, 100_000),
        loyer("05/04/2026", 100_000, 40_000, { code_bien: "B2" }),
        loyer("05/04/2025", 999_000, 999_000),
        loyer("05/05/2026", 20_000, 20_000, { code_bien: "ZZZ" }),
      ],
      travaux: [travaux("10/06/2026", 60_000, 25_000, { code_bien: "B2" })],
      taxes: [taxe("31/03/2026", 30_000, 10_000)],
      tresorerie: [flux("01/02/2026", "Sortie", "Crédit immobilier", 5_000, { code_bien: "B2" })],
    });
    const { lignes, totaux } = rentabiliteParBien(t, 2026);
    expect(lignes.map((l) => [l.codeBien, l.nomBien, l.loyers, l.travaux, l.taxes, l.autres, l.net])).toEqual(
      [
        ["B1", "Bien B1", 100_000, 0, 10_000, 0, 90_000],
        ["B2", "Bien B2", 40_000, 25_000, 0, -5_000, 10_000],
        ["ZZZ", "Bien non répertorié", 20_000, 0, 0, 0, 20_000],
      ],
    );
    for (const cle of ["loyers", "travaux", "taxes", "autres", "net", "valeur"] as const)
      expect(totaux[cle]).toBe(lignes.reduce((s, l) => s + l[cle], 0));
    expect(totaux.rendement).toBeCloseTo((120_000 / 5_000_000) * 100);
    expect(anneesDisponibles(t, AUJOURDHUI)).toEqual([2026, 2025]);
  });

  it("locataires en retard : échéance passée et arriéré, le plus ancien d'abord ; échéances à 30 jours", () => {
    const t = tables({
      loyers: [
        loyer("12/12/2026", 100_000, 0, { locataire_nom: "Hier" }),
        loyer("13/12/2026", 100_000, 0, { locataire_nom: "Aujourd'hui" }),
        loyer("01/10/2026", 100_000, 70_000, { locataire_nom: "Ancien" }),
        loyer("01/09/2026", 100_000, 100_000, { locataire_nom: "Soldé" }),
        loyer("5/3/2024", 100_000, 0, { locataire_nom: "Date illisible" }),
      ],
      taxes: [
        taxe("12/01/2027", 10_000, 0, { reference_taxe: "DANS-30" }),
        taxe("13/01/2027", 10_000, 0, { reference_taxe: "HORS-30" }),
        taxe("01/11/2026", 10_000, 0, { reference_taxe: "PASSEE" }),
        taxe("20/12/2026", 10_000, 10_000, { reference_taxe: "PAYEE" }),
      ],
      travaux: [
        travaux("01/01/2020", 5_000, 1_000, { reference_travaux: "SOLDE" }),
        travaux("01/12/2026", 5_000, 5_000, { reference_travaux: "REGLE" }),
      ],
    });
    const mois = resumeDuMois(t, AUJOURDHUI);
    expect(mois.enRetard.map((r) => [r.locataire, r.reste, r.joursRetard, r.codeBien, r.nomBien])).toEqual([
      ["Ancien", 30_000, 73, "B1", "Bien B1"],
      ["Hier", 100_000, 1, "B1", "Bien B1"],
    ]);
    expect(mois.impayes).toBe(130_000);
    expect(mois.echeances.map((e) => [e.reference, e.jours])).toEqual([
      ["SOLDE", -2538],
      ["PASSEE", -42],
      ["DANS-30", 30],
    ]);
  });

  it("lots vacants sans bail (biens « Vacant ») et dates", () => {
    const t = tables({
      biens: [
        bien("B1", 1, { statut: "Vacant", quantite_stock: 3 }),
        bien("B2", 1),
        bien("B3", 1, { statut: "Vacant" }),
      ],
    });
    expect(resumeDuMois(t, AUJOURDHUI).lotsVacants).toBe(4);
    expect(resumeDuMois(t, AUJOURDHUI).libelleMois).toBe("Décembre 2026");
    expect(
      ["29/02/2025", "5/3/2024", "00/01/2026", "31/04/2026", "1a/01/2026", " 05/03/2024 ", "29/02/2024"].map(
        lireDate,
      ),
    ).toEqual([
      null,
      null,
      null,
      null,
      null,
      { annee: 2024, mois: 3, jour: 5 },
      { annee: 2024, mois: 2, jour: 29 },
    ]);
    expect(lireDate(undefined)).toBeNull();
    // The chart spans the year across January.
    const douze = tresorerieDouzeMois(t, new Date(2027, 0, 2));
    expect([douze[0].libelle, douze[11].libelle]).toEqual(["Février 2026", "Janvier 2027"]);
  });
});

describe("le cockpit suit les baux et les paiements datés", () => {
  const bail = (numero: string, v: ValeursFiche = {}) =>
    fiche({
      numero_bail: numero,
      code_bien: "B1",
      locataire_nom: `Locataire ${numero}`,
      date_debut: "01/01/2026",
      loyer_mensuel: 100_000,
      charges_mensuelles: 0,
      statut: "En cours",
      ...v,
    });
  const quittanceBail = (numero: string, echeance: string, periode: string) =>
    loyer(echeance, 100_000, 0, {
      numero_bail: numero,
      periode_loyer: periode,
      quantite: 1,
      prix_unitaire: 100_000,
      statut: "À encaisser",
    });
  const payer = (q: ValeursFiche, montant: number, date: string, mode = "Espèces", collecteur = "awa") => {
    const v = verifierPaiement(
      q,
      { montant, date, mode, referenceTransaction: "" },
      { id: `p-${++n}`, collecteur, reste: Infinity, devise: "FCFA" },
    );
    if (!v.ok) throw new Error("refusé");
    return fiche(v.mouvement);
  };

  it("loyers attendus des baux courants, lots vacants par bien", () => {
    const t = tables({
      biens: [bien("B1", 1, { quantite_stock: 4 }), bien("B2", 1, { code_bien: "B2", quantite_stock: 1 })],
      baux: [
        bail("A", { lot: "S1", charges_mensuelles: 10_000 }),
        bail("B", { lot: "S2", statut: "Préavis" }),
        bail("C", { statut: "Terminé" }),
        bail("D", { date_debut: "01/01/2027" }),
        bail("E", { code_bien: "B2", date_fin: "30/11/2026" }),
      ],
    });
    const mois = resumeDuMois(t, AUJOURDHUI);
    expect([mois.loyersAttendus, mois.lotsVacants]).toEqual([210_000, 3]);
  });

  it("un paiement du 12/12 pour novembre compte en décembre, à sa date", () => {
    const novembre = quittanceBail("A", "05/11/2026", "Novembre 2026");
    const t = tables({
      baux: [bail("A")],
      loyers: [novembre],
      tresorerie: [payer(novembre, 100_000, "12/12/2026")],
    });
    expect(resumeDuMois(t, AUJOURDHUI).loyersEncaisses).toBe(100_000);
    const douze = tresorerieDouzeMois(t, AUJOURDHUI);
    expect([douze[10].entrees, douze[11].entrees]).toEqual([0, 100_000]);
    expect(rentabiliteDuBien(t, "B1", 2026).loyers).toBe(100_000);
  });

  it("les cautions ne sont ni des loyers ni un revenu, et sont montrées à part", () => {
    const t = tables({
      loyers: [
        loyer("05/12/2026", 100_000, 100_000),
        loyer("05/12/2026", 180_000, 180_000, { statut: "Caution réglée", locataire_nom: "Nouveau" }),
      ],
      tresorerie: [
        flux("06/12/2026", "Entrée", "Caution reçue", 200_000),
        flux("07/12/2026", "Sortie", "Caution reçue", 50_000),
      ],
    });
    const mois = resumeDuMois(t, AUJOURDHUI);
    expect([mois.loyersAttendus, mois.loyersEncaisses]).toEqual([100_000, 100_000]);
    expect(rentabiliteDuBien(t, "B1", 2026).net).toBe(100_000);
    expect(depotsDeGarantie(t)).toBe(330_000);
    // Held on a day: what was received by then less what was given back by then.
    expect(depotsDeGarantie(t, { annee: 2026, mois: 12, jour: 6 })).toBe(380_000);
    expect(depotsDeGarantie(t, { annee: 2026, mois: 12, jour: 4 })).toBe(0);
    expect([mois.depotsGarantie, rentabiliteParBien(t, 2026).depotsGarantie]).toEqual([330_000, 330_000]);
    expect(rentabiliteParBien(t, 2025).depotsGarantie).toBe(0);
  });

  // A lease closed on 10/12 with a deposit of 200 000 and December (100 000) due on the 5th: what the month,
  // the chart and the year's return count. Each row: paid on the lease, repairs kept, then rent counted in
  // December, repairs counted (money in for the works), the month's net cash, and the deposits still held.
  it.each([
    ["avance de 50 000 restituée", 150_000, 0, [100_000, 0, 100_000, 0]],
    ["avance et dépôt couvrent 230 000 de réparations", 150_000, 230_000, [100_000, 230_000, 330_000, 0]],
    ["impayé de 40 000 retenu, réparations 60 000", 60_000, 60_000, [100_000, 60_000, 160_000, 0]],
  ])("clôture d'un bail : %s", (_cas, paye, reparations, [loyers, travaux, net, depots]) => {
    const b = bail("A", { id: "bA", mode_paiement: "Espèces", date_debut: "01/12/2026" });
    const decembre = quittanceBail("A", "05/12/2026", "Décembre 2026");
    const recu = verifierDepot(
      b,
      { montant: 200_000, date: "01/12/2026", mode: "Virement bancaire" },
      {
        id: "dA",
        collecteur: "awa",
      },
    );
    if (!recu.ok) throw new Error(recu.erreur);
    const avant = [fiche(recu.mouvement), payer(decembre, paye, "05/12/2026", "Virement bancaire")];
    const p = proposerCloture(b, [decembre], avant, "10/12/2026");
    const retenues = [
      ...p.retenues,
      ...(reparations ? [{ libelle: "Peinture", montant: reparations, nature: "travaux" as const }] : []),
    ];
    const v = verifierCloture(b, { dateSortie: "10/12/2026", retenues }, { ...p, devise: "FCFA" });
    if (!v.ok) throw new Error(v.erreur);
    const t = tables({
      baux: [{ ...b, ...v.cloture.bail }],
      loyers: [decembre],
      tresorerie: [...avant, ...v.cloture.mouvements.map(fiche)],
    });
    const annee = rentabiliteDuBien(t, "B1", 2026);
    expect([
      resumeDuMois(t, AUJOURDHUI).loyersEncaisses,
      0 - annee.travaux,
      tresorerieDouzeMois(t, AUJOURDHUI)[11].net,
      depotsDeGarantie(t),
    ]).toEqual([loyers, travaux, net, depots]);
    expect([annee.loyers, annee.net]).toEqual([loyers, loyers + travaux]);
  });

  it("un locataire en retard deux mois : une ligne, le total dû, la plus ancienne échéance ; espèces détenues", () => {
    const octobre = quittanceBail("A", "05/10/2026", "Octobre 2026");
    const novembre = quittanceBail("A", "05/11/2026", "Novembre 2026");
    const decembre = quittanceBail("A", "20/12/2026", "Décembre 2026");
    const t = tables({
      baux: [bail("A", { lot: "S1" })],
      loyers: [octobre, novembre, decembre],
      tresorerie: [
        payer(octobre, 100_000, "06/10/2026"),
        payer(novembre, 50_000, "10/11/2026", "Airtel Money", "bruno"),
      ],
    });
    const mois = resumeDuMois(t, AUJOURDHUI);
    expect(mois.enRetard.map((r) => [r.numeroBail, r.lot, r.reste, r.joursRetard, r.reference])).toEqual([
      ["A", "S1", 50_000, 38, novembre.reference_loyer],
    ]);
    expect(mois.impayes).toBe(50_000);
    expect(mois.especes).toEqual([{ collaborateur: "awa", encaisse: 100_000, remis: 0, detenu: 100_000 }]);
  });

  it("son bail supprimé, un locataire en retard le reste, sur ses quittances", () => {
    const novembre = quittanceBail("A", "05/11/2026", "Novembre 2026");
    const t = tables({
      baux: [],
      loyers: [novembre],
      tresorerie: [payer(novembre, 60_000, "06/11/2026")],
    });
    const mois = resumeDuMois(t, AUJOURDHUI);
    expect(mois.enRetard.map((r) => [r.reste, r.joursRetard, r.reference])).toEqual([
      [40_000, 38, novembre.reference_loyer],
    ]);
    expect(mois.impayes).toBe(40_000);
  });
});

describe("échéances des baux", () => {
  const bailRevise = (v: ValeursFiche): ValeursFiche =>
    fiche({
      id: "b1",
      numero_bail: "BAI-1",
      code_bien: "B1",
      locataire_nom: "Grâce Mabiala",
      date_debut: "01/03/2025",
      loyer_mensuel: 100_000,
      jour_echeance: 5,
      statut: "En cours",
      ...v,
    });
  const tousLesDeuxAns = { revision_type: "Pourcentage périodique", revision_taux: 5, revision_periode: 2 };
  const aDate = {
    revision_type: "Nouveau montant à une date",
    revision_date: "01/01/2027",
    revision_montant: 120_000,
  };

  it("dans les échéances du tableau de bord : révisions et fins de bail à 60 jours", () => {
    const baux = [
      bailRevise(tousLesDeuxAns),
      bailRevise({ id: "b2", numero_bail: "BAI-2", locataire_nom: "Pharmacie", date_fin: "31/01/2027" }),
      bailRevise({ id: "b3", numero_bail: "BAI-3", date_fin: "28/02/2027", ...aDate }),
      bailRevise({ id: "b4", numero_bail: "BAI-4", date_fin: "31/12/2027", statut: "Terminé" }),
    ];
    const mois = resumeDuMois({ baux_locataires: baux }, new Date(2027, 0, 2, 10));
    expect(mois.echeances.map((e) => [e.moduleId, e.reference, e.nature, e.date, e.jours, e.reste])).toEqual(
      [
        ["module6", "BAI-3", "revision", "01/01/2027", -1, 120_000],
        ["module6", "BAI-2", "fin-bail", "31/01/2027", 29, 0],
        ["module6", "BAI-1", "revision", "01/03/2027", 58, 105_000],
        ["module6", "BAI-3", "fin-bail", "28/02/2027", 57, 0],
      ].sort((a, b) => Number(a[4]) - Number(b[4])),
    );
  });
});
