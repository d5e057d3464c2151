import { lireJournal, type ValeursFiche } from "../core";
import { baseNeuve } from "../core/outils-test";
import { estEnRetard, numeroInternational, relancerLoyer } from "./relance";

const structure = {
  nomOrganisme: "SCI Les Palmiers",
  signataireNom: "Jean Malonga",
  devise: "FCFA",
  paysCode: "CG",
};
const biens = [
  { code_bien: "KLV-2026-002", designation_bien: "Résidence Les Palmiers", adresse_quartier: "Moungali" },
];
const quittance = (v: ValeursFiche = {}): ValeursFiche => ({
  id: "q1",
  reference_loyer: "QTT-KLV-103",
  code_bien: "KLV-2026-002",
  locataire_nom: "Rodrigue Nkounkou",
  telephone: "+242 06 988 40 17",
  periode_loyer: "Novembre 2026",
  date_echeance: "05/11/2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 65000,
  statut: "Partiel",
  ...v,
});

beforeEach(baseNeuve);

describe("relance d'un loyer en retard", () => {
  it.each([
    ["+242 06 988 40 17", "242069884017"],
    ["00242 06 988 40 17", "242069884017"],
    ["06 988 40 17", "242069884017"],
    ["242069884017", "242069884017"],
    ["", ""],
    ["pas de numéro", ""],
  ])("numéro %s → %s", (tel, attendu) => {
    expect(numeroInternational(tel, "+242")).toBe(attendu);
  });

  it.each([
    [quittance(), true],
    [quittance({ montant_verse: 110000 }), false],
    [quittance({ date_echeance: "05/01/2027" }), false],
    [quittance({ date_echeance: "05/01/2027", statut: "En retard" }), true],
  ])("en retard (%#)", (f, attendu) => {
    expect(estEnRetard(f, new Date(2026, 11, 13))).toBe(attendu);
  });

  it("ouvre WhatsApp sur le numéro du locataire avec le reste, le bien et le bailleur, et journalise", async () => {
    const r = await relancerLoyer(quittance(), { structure, utilisateur: "proprio", biens });
    expect(r.ok).toBe(true);
    const url = new URL(r.url ?? "");
    expect(url.pathname).toBe("/242069884017");
    const texte = url.searchParams.get("text") ?? "";
    for (const attendu of [
      "Rodrigue Nkounkou",
      "Novembre 2026",
      "Résidence Les Palmiers (KLV-2026-002)",
      "45 000 FCFA",
      "Jean Malonga",
      "SCI Les Palmiers",
    ])
      expect(texte).toContain(attendu);
    const [entree] = (await lireJournal()).filter((e) => e.action === "RELANCE_LOYER");
    expect(entree).toMatchObject({ utilisateur: "proprio", cible: "locations_loyers:q1" });
  });

  it("sans numéro, le dit au lieu d'ouvrir WhatsApp ; en formation, ne journalise pas", async () => {
    const sans = await relancerLoyer(quittance({ telephone: " " }), {
      structure,
      utilisateur: "proprio",
      biens,
    });
    expect(sans).toEqual({
      ok: false,
      message:
        "Aucun numéro de téléphone pour Rodrigue Nkounkou : ajoutez-le à la quittance pour le relancer par WhatsApp.",
    });
    const formation = await relancerLoyer(quittance(), {
      structure,
      utilisateur: "proprio",
      biens,
      modeFormation: true,
    });
    expect(formation.ok).toBe(true);
    expect((await lireJournal()).filter((e) => e.action === "RELANCE_LOYER")).toEqual([]);
  });
});
