import {
  genererExemples,
  lireFiches,
  lireJournal,
  moduleParId,
  verifierJournal,
  type Fiche,
  type ValeursFiche,
} from "../core";
import { baseNeuve } from "../core/outils-test";
import { cheminEnregistrement } from "../depot/enregistrement";
import type { ContexteModule } from "../modules";
import { creerQuittances, moisParDefaut, preparerMois } from "./preparation";

const loyer = (v: ValeursFiche): ValeursFiche => ({
  telephone: "+242 06 000 00 00",
  quantite: 1,
  prix_unitaire: 100000,
  montant_verse: 100000,
  statut: "Payé",
  ...v,
});

describe("préparation des quittances du mois", () => {
  it("crée une quittance par location, au même jour du mois ou au dernier jour quand il est plus court", () => {
    const fiches = [
      loyer({
        reference_loyer: "A1",
        code_bien: "B1",
        locataire_nom: "Awa",
        date_echeance: "31/12/2027",
        periode_loyer: "Décembre 2027",
      }),
      // The latest receipt of a tenancy gives the rent; an older one is ignored.
      loyer({
        reference_loyer: "A0",
        code_bien: "B1",
        locataire_nom: "awa ",
        date_echeance: "30/11/2027",
        periode_loyer: "Novembre 2027",
        prix_unitaire: 90000,
      }),
      loyer({
        reference_loyer: "C1",
        code_bien: "B2",
        locataire_nom: "Céline",
        date_echeance: "15/12/2027",
        periode_loyer: "Décembre 2027",
        telephone: "",
      }),
    ];
    const mois = moisParDefaut(fiches);
    expect(mois).toEqual({ annee: 2028, mois: 1 });
    const fevrier = preparerMois(fiches, { annee: 2028, mois: 2 }, new Date(2028, 0, 3));
    expect(fevrier.libelle).toBe("Février 2028");
    expect(fevrier.aCreer).toEqual([
      expect.objectContaining({
        code_bien: "B1",
        locataire_nom: "Awa",
        telephone: "+242 06 000 00 00",
        prix_unitaire: 100000,
        quantite: 1,
        montant_verse: 0,
        periode_loyer: "Février 2028",
        date_echeance: "29/02/2028",
        statut: "À encaisser",
      }),
      expect.objectContaining({ code_bien: "B2", date_echeance: "15/02/2028", telephone: "" }),
    ]);
    const numeros = fevrier.aCreer.map((v) => v.reference_loyer as string);
    expect(new Set(numeros).size).toBe(2);
    for (const n of numeros) expect(n).toMatch(/^LOC-2028-\d{4}$/);
    expect(preparerMois(fiches, { annee: 2027, mois: 2 }).aCreer[0].date_echeance).toBe("28/02/2027");
  });

  it("passe les locations déjà quittancées pour le mois et celles dont la caution est réglée", () => {
    const fiches = [
      loyer({
        reference_loyer: "A1",
        code_bien: "B1",
        locataire_nom: "Awa",
        date_echeance: "05/11/2026",
        periode_loyer: "Novembre 2026",
      }),
      loyer({
        reference_loyer: "A2",
        code_bien: "B1",
        locataire_nom: "Awa",
        date_echeance: "05/12/2026",
        periode_loyer: "Décembre 2026",
        statut: "À encaisser",
        montant_verse: 0,
      }),
      loyer({
        reference_loyer: "P1",
        code_bien: "B2",
        locataire_nom: "Paul",
        date_echeance: "05/11/2026",
        periode_loyer: "Novembre 2026",
      }),
      loyer({
        reference_loyer: "S1",
        code_bien: "B3",
        locataire_nom: "Sita",
        date_echeance: "05/10/2026",
        periode_loyer: "Octobre 2026",
      }),
      loyer({
        reference_loyer: "S2",
        code_bien: "B3",
        locataire_nom: "Sita",
        date_echeance: "05/11/2026",
        periode_loyer: "Novembre 2026",
        statut: "Caution réglée",
      }),
    ];
    const p = preparerMois(fiches, { annee: 2026, mois: 12 });
    expect(p.aCreer.map((v) => v.locataire_nom)).toEqual(["Paul"]);
    expect(p.dejaQuittancees.map((v) => v.reference_loyer)).toEqual(["A2"]);
    // Numbers already used are never handed out again.
    const pris = new Set(fiches.map((f) => f.reference_loyer));
    expect(pris.has(p.aCreer[0].reference_loyer)).toBe(false);
  });

  it("enregistre par le chemin commun : journal en temps normal, rien au journal en formation", async () => {
    for (const modeFormation of [false, true]) {
      await baseNeuve();
      await genererExemples("proprio");
      const exemples = (await lireFiches("locations_loyers")) as Fiche[];
      const p = preparerMois(exemples, moisParDefaut(exemples));
      expect(p.libelle).toBe("Décembre 2026");
      expect(p.aCreer).toHaveLength(3);
      const ctx = {
        config: moduleParId("module2"),
        enregistrer: (table: string, valeurs: ValeursFiche, versionBase?: number) =>
          cheminEnregistrement({ table, valeurs, versionBase, utilisateur: "proprio", modeFormation }),
      } as unknown as ContexteModule;
      expect(await creerQuittances(ctx, p.aCreer)).toEqual({ creees: 3, erreur: undefined });
      const nouvelles = (await lireFiches("locations_loyers")).filter(
        (f) => f.periode_loyer === "Décembre 2026",
      );
      expect(nouvelles).toHaveLength(3);
      expect(
        nouvelles.every((f) => f.est_formation === modeFormation && f.montant_total === f.reste_a_payer),
      ).toBe(true);
      const creations = (await lireJournal()).filter((e) => e.action === "CREATION");
      expect(creations).toHaveLength(modeFormation ? 0 : 3);
      // Receipts are written several at a time: the chain must still hold.
      expect((await verifierJournal()).intact).toBe(true);
    }
  });
});
