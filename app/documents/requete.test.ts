import { describe, expect, it } from "vitest";
import { dateDuJour, moduleParId, type ValeursFiche } from "../core";
import { modifierCellule, modifierColonne, preferencesParDefaut } from "./preferencesTableau";
import { colonnesListe, requeteDocument, requeteFicheVierge } from "./requete";

const locations = moduleParId("module2");
const biens = moduleParId("module1");
const tresorerie = moduleParId("module5");
const profil = { nomOrganisme: "Mon Entreprise", devise: "FCFA" };

const loyer = (id: string, ref: string, total: unknown, reste: unknown): ValeursFiche => ({
  id,
  reference_loyer: ref,
  date_echeance: "05/11/2026",
  code_bien: "KLV-2026-002",
  locataire_nom: "Mireille <b>Okemba</b>",
  telephone: "+242 06 612 34 56",
  periode_loyer: "Novembre 2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_total: total,
  montant_verse: 65000,
  reste_a_payer: reste,
  statut: "Partiel",
  observations: "",
});

describe("fiche d'un enregistrement", () => {
  it("en portrait, une ligne par champ, montants formatés et vides en tiret", () => {
    const r = requeteDocument(
      locations,
      [loyer("abcdef123456", "QTT-1", 110000, 45000)],
      "",
      "portrait",
      "fiche",
      profil,
    );
    expect(r.titre).toBe("Quittance loyer");
    expect(r.reference).toBe("QTT-1");
    expect(r.signable).toBe(true);
    expect(r.dateDocument).toBe(dateDuJour());
    expect(r.entetes).toEqual(["Rubrique", "Information enregistrée"]);
    expect(r.largeursColonnes).toEqual(["34%", "66%"]);
    expect(r.lignes).toHaveLength(locations.champs.length);
    expect(r.lignes).toContainEqual(["Total dû", "110 000 FCFA"]);
    expect(r.lignes).toContainEqual(["Mois facturés", "1"]);
    expect(r.lignes.at(-1)).toEqual(["Caution et état lieux", "—"]);
    expect(r.densiteTableau).toBeUndefined();
    expect(r.alignementsCellules).toBeUndefined();
  });

  it("en paysage, deux moitiés côte à côte, la première plus grande", () => {
    expect(biens.champs).toHaveLength(11);
    const r = requeteDocument(
      biens,
      [{ id: "0123456789", code_bien: "  " }],
      "Bien",
      "landscape",
      "fiche",
      profil,
    );
    expect(r.entetes).toEqual(["Rubrique", "Information", "Rubrique", "Information"]);
    expect(r.largeursColonnes).toEqual(["19%", "31%", "19%", "31%"]);
    expect(r.lignes).toHaveLength(6);
    expect(r.lignes[0][0]).toBe("Code bien");
    expect(r.lignes[0][2]).toBe(biens.champs[6].libelle);
    expect(r.lignes[5].slice(2)).toEqual(["", ""]);
    expect(r.reference).toBe("01234567");
  });
});

describe("état de liste", () => {
  it.each([
    ["module2", "portrait", locations.colonnes],
    ["module2", "landscape", [...locations.colonnes, "telephone", "periode_loyer", "quantite"]],
    ["module5", "landscape", [...tresorerie.colonnes, "mode_paiement", "montant_mvt", "statut"]],
  ] as const)("colonnes de %s en %s", (id, orientation, attendu) => {
    expect(colonnesListe(moduleParId(id), orientation)).toEqual(attendu);
  });

  it("un seul enregistrement : une référence, pas de ligne de totaux", () => {
    const r = requeteDocument(
      locations,
      [loyer("x1", "QTT-9", 110000, 0)],
      "État",
      "portrait",
      "liste",
      profil,
    );
    expect(r.reference).toBe("QTT-9");
    expect(r.ligneTotaux).toBeUndefined();
  });

  it("plusieurs enregistrements : totaux des colonnes de montants, le reste compte 0", () => {
    const fiches = [loyer("a", "Q1", 110000, 45000), loyer("b", "Q2", "abc", 5000)];
    const r = requeteDocument(locations, fiches, "État — Locations", "portrait", "liste", profil);
    expect(r.reference).toBeUndefined();
    expect(r.entetes).toEqual([
      "N° quittance",
      "Date échéance",
      "Code bien",
      "Nom locataire",
      "Total dû",
      "Arriéré restant",
    ]);
    expect(r.lignes[0]).toEqual([
      "Q1",
      "05/11/2026",
      "KLV-2026-002",
      "Mireille <b>Okemba</b>",
      "110 000 FCFA",
      "45 000 FCFA",
    ]);
    expect(r.ligneTotaux).toEqual(["TOTAL (2)", "", "", "", "110 000 FCFA", "50 000 FCFA"]);
    expect(r.signable).toBe(true);
    expect(r.titre).toBe("État — Locations");
  });

  it("trésorerie : pas de totaux en portrait, des totaux en paysage", () => {
    const mvts = [
      { id: "m1", reference_mvt: "TRS-1", montant_mvt: 330000, mode_paiement: "Espèces", statut: "Encaissé" },
      { id: "m2", reference_mvt: "TRS-2", montant_mvt: 90000, statut: "Payé" },
    ];
    expect(requeteDocument(tresorerie, mvts, "T", "portrait", "liste", profil).ligneTotaux).toBeUndefined();
    const paysage = requeteDocument(tresorerie, mvts, "T", "landscape", "liste", profil);
    expect(paysage.ligneTotaux).toEqual(["TOTAL (2)", "", "", "", "", "", "", "420 000 FCFA", ""]);
    expect(paysage.lignes[1][6]).toBe("");
  });

  it("prend la mise en page des cellules dans les préférences du tableau", () => {
    let prefs = modifierColonne(preferencesParDefaut(), "locataire_nom", { h: "center", v: "top" });
    prefs = modifierCellule(prefs, "b", "locataire_nom", { h: "right", pad: "confort" });
    prefs = { ...prefs, densiteGlobale: "compact" };
    const r = requeteDocument(
      locations,
      [loyer("a", "Q1", 1, 1), loyer("b", "Q2", 1, 1)],
      "T",
      "portrait",
      "liste",
      profil,
      prefs,
    );
    expect(r.alignements).toEqual(["center", "center", "center", "center", "right", "right"]);
    expect(r.alignementsCellules![0][3]).toEqual({ h: "center", v: "top", pad: "compact" });
    expect(r.alignementsCellules![1][3]).toEqual({ h: "right", v: "top", pad: "confort" });
    expect(r.densiteTableau).toBe("compact");
  });
});

describe("fiche de saisie vierge", () => {
  it.each([
    ["portrait", 5, 12],
    ["landscape", 8, 10],
  ] as const)("en %s : %i champs non calculés et %i lignes", (orientation, champs, lignes) => {
    const r = requeteFicheVierge(locations, profil, orientation);
    expect(r.titre).toBe("Fiche de saisie vierge — Locations, baux et loyers");
    expect(r.entetes).toHaveLength(champs + 3);
    expect(r.entetes[0]).toBe("Repère");
    expect(r.entetes.slice(-2)).toEqual(["Reporté", "Réf. app"]);
    expect(r.entetes).not.toContain("Total dû");
    expect(r.lignes).toHaveLength(lignes);
    expect(r.lignes[lignes - 1]).toEqual([String(lignes), ...Array(champs).fill(""), "[ ]", ""]);
    expect(r).toMatchObject({ signable: false, orientation });
    expect(r.reference).toBeUndefined();
    expect(r.largeursColonnes).toBeUndefined();
  });

  it("un module de peu de champs n'a pas de colonnes vides en trop", () => {
    const petit = { ...locations, champs: locations.champs.slice(0, 3) };
    expect(requeteFicheVierge(petit, profil, "landscape").entetes).toEqual([
      "Repère",
      "N° quittance",
      "Date échéance",
      "Code bien",
      "Reporté",
      "Réf. app",
    ]);
  });
});
