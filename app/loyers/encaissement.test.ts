import { enregistrerFiche, lireFiches, moduleParId, type Fiche, type ValeursFiche } from "../core";
import { baseNeuve } from "../core/outils-test";
import { cheminEnregistrement } from "../depot/enregistrement";
import type { ContexteModule } from "../modules";
import {
  enregistrerEncaissement,
  modesPaiement,
  verifierEncaissement,
  type SaisieEncaissement,
} from "./encaissement";

const saisie = (v: Partial<SaisieEncaissement> = {}): SaisieEncaissement => ({
  montant: 45000,
  date: "10/12/2026",
  mode: "Wave",
  mouvement: true,
  ...v,
});

async function quittance(v: ValeursFiche = {}): Promise<Fiche> {
  return enregistrerFiche(
    "locations_loyers",
    {
      reference_loyer: "LOC-2026-0101",
      date_echeance: "05/12/2026",
      code_bien: "KLV-2026-002",
      locataire_nom: "Rodrigue Nkounkou",
      telephone: "+242 06 988 40 17",
      periode_loyer: "Décembre 2026",
      quantite: 1,
      prix_unitaire: 110000,
      montant_verse: 65000,
      statut: "Partiel",
      observations: "Caution de deux mois versée.",
      ...v,
    },
    "proprio",
  );
}

function contexte(): ContexteModule {
  return {
    config: moduleParId("module2"),
    devise: "FCFA",
    enregistrer: (table: string, valeurs: ValeursFiche, versionBase?: number) =>
      cheminEnregistrement({ table, valeurs, versionBase, utilisateur: "proprio", modeFormation: false }),
  } as unknown as ContexteModule;
}

beforeEach(baseNeuve);

describe("encaissement", () => {
  it("propose les modes de la trésorerie et Wave", () => {
    expect(modesPaiement()).toEqual(expect.arrayContaining(["MTN Mobile Money", "Espèces", "Wave"]));
  });

  it.each([
    [45000, "Payé", 0],
    [20000, "Partiel", 25000],
  ])("un paiement de %i donne %s, reste %i", async (montant, statut, reste) => {
    const f = await quittance();
    const r = await enregistrerEncaissement(contexte(), f, saisie({ montant }), false);
    expect(r.ok).toBe(true);
    const [apres] = await lireFiches("locations_loyers");
    expect(apres).toMatchObject({
      montant_verse: 65000 + montant,
      statut,
      reste_a_payer: reste,
      version_enregistrement: 2,
    });
    expect(apres.observations).toBe("Caution de deux mois versée.");
    const [mvt] = await lireFiches("tresorerie_propriete");
    expect(mvt).toMatchObject({
      type_mouvement: "Entrée",
      categorie_flux: "Loyer encaissé",
      date_mvt: "10/12/2026",
      mode_paiement: "Wave",
      montant_mvt: montant,
      code_bien: "KLV-2026-002",
    });
    expect(String(mvt.designation)).toContain("LOC-2026-0101");
  });

  it("refuse plus que l'arriéré sans confirmation, puis l'accepte confirmé", async () => {
    const f = await quittance();
    const sans = await enregistrerEncaissement(contexte(), f, saisie({ montant: 50000 }), false);
    expect(sans.ok).toBe(false);
    expect(sans.confirmation).toBe(
      "Le montant saisi (50 000 FCFA) dépasse l'arriéré restant (45 000 FCFA). Confirmez-vous cet encaissement ?",
    );
    expect(await lireFiches("tresorerie_propriete")).toEqual([]);
    expect((await lireFiches("locations_loyers"))[0].montant_verse).toBe(65000);
    const avec = await enregistrerEncaissement(contexte(), f, saisie({ montant: 50000 }), true);
    expect(avec.ok).toBe(true);
    expect((await lireFiches("locations_loyers"))[0]).toMatchObject({
      montant_verse: 115000,
      statut: "Payé",
      reste_a_payer: 0,
    });
  });

  it("écrit le mouvement de trésorerie une seule fois, et aucun quand la case est décochée", async () => {
    const f = await quittance();
    // The same payment sent twice (a double click before the list reloads).
    await enregistrerEncaissement(contexte(), f, saisie({ montant: 10000 }), false);
    await enregistrerEncaissement(contexte(), f, saisie({ montant: 10000 }), false);
    expect(await lireFiches("tresorerie_propriete")).toHaveLength(1);

    const g = await quittance({ reference_loyer: "LOC-2026-0102" });
    await enregistrerEncaissement(contexte(), g, saisie({ mouvement: false }), false);
    expect(await lireFiches("tresorerie_propriete")).toHaveLength(1);
  });

  it.each([
    [saisie({ montant: 0 }), "Saisissez un montant encaissé supérieur à zéro."],
    [saisie({ montant: "" }), "Saisissez un montant encaissé supérieur à zéro."],
    [saisie({ date: "31/04/2026" }), /date/i],
    [saisie({ mode: "" }), "Choisissez le mode de règlement."],
  ])("refuse une saisie fautive avec un message clair (%#)", async (s, message) => {
    const f = await quittance();
    const v = verifierEncaissement(f, s, "FCFA");
    expect(v.ok).toBe(false);
    expect("erreur" in v ? v.erreur : "").toMatch(message);
  });
});
