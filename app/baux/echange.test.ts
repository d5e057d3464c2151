// Two devices, each recording a payment on the same receipt, then exchanging sync packages both ways: both
// payments are kept, the receipt's amount received is their sum, and no conflict is raised.
import { IDBFactory } from "fake-indexeddb";
import { enregistrerFiche, fermerBase, lireFiches, type Fiche } from "../core";
import { construirePaquet, importerPaquetSync } from "../protection/paquetSync";
import { quittancesAvecPaiements, verifierPaiement } from ".";

const LOYERS = "locations_loyers";
const TRESO = "tresorerie_propriete";
const BAUX = "baux_locataires";

const appareils = { a: new IDBFactory(), b: new IDBFactory() };

async function sur<T>(appareil: keyof typeof appareils, corps: () => Promise<T>): Promise<T> {
  await fermerBase();
  globalThis.indexedDB = appareils[appareil];
  try {
    return await corps();
  } finally {
    await fermerBase();
  }
}

const paquet = async () => JSON.stringify(await construirePaquet());

async function payer(quittance: Fiche, montant: number, id: string, collecteur: string) {
  const v = verifierPaiement(
    quittance,
    { montant, date: "06/12/2026", mode: "Espèces", referenceTransaction: "" },
    { id, collecteur, reste: 110000, devise: "FCFA" },
  );
  if (!v.ok) throw new Error("paiement refusé");
  await enregistrerFiche(TRESO, v.mouvement, collecteur);
}

describe("deux paiements sur une quittance, sur deux appareils", () => {
  it("survivent tous deux à l'échange de paquets, sans conflit, et s'additionnent", async () => {
    const quittance = await sur("a", async () => {
      await enregistrerFiche(
        BAUX,
        { id: "bail-1", numero_bail: "BAI-1", statut: "En cours" },
        "proprietaire",
      );
      return enregistrerFiche(
        LOYERS,
        {
          id: "q-1",
          reference_loyer: "LOC-2026-0001",
          numero_bail: "BAI-1",
          date_echeance: "05/12/2026",
          periode_loyer: "Décembre 2026",
          quantite: 1,
          prix_unitaire: 110000,
          montant_verse: 0,
          statut: "À encaisser",
        },
        "proprietaire",
      );
    });
    const depart = await sur("a", paquet);
    await sur("b", () => importerPaquetSync(depart, "proprietaire"));

    await sur("a", () => payer(quittance, 50000, "paiement-a", "awa"));
    await sur("b", () => payer(quittance, 40000, "paiement-b", "bruno"));

    const deA = await sur("a", paquet);
    const versB = await sur("b", () => importerPaquetSync(deA, "proprietaire"));
    const deB = await sur("b", paquet);
    const versA = await sur("a", () => importerPaquetSync(deB, "proprietaire"));
    expect([versB.conflits, versA.conflits]).toEqual([[], []]);

    for (const appareil of ["a", "b"] as const) {
      const [quittances, mouvements] = await sur(appareil, () =>
        Promise.all([lireFiches(LOYERS), lireFiches(TRESO)]),
      );
      expect(mouvements.map((m) => [m.id, m.montant_mvt, m.encaisse_par]).sort()).toEqual([
        ["paiement-a", 50000, "awa"],
        ["paiement-b", 40000, "bruno"],
      ]);
      // The receipt itself was never rewritten: still its first version on both devices.
      expect(quittances.map((q) => q.version_enregistrement)).toEqual([1]);
      const [derivee] = quittancesAvecPaiements(quittances, mouvements, "2026-12-31");
      expect([derivee.montant_verse, derivee.reste_a_payer, derivee.statut]).toEqual([
        90000,
        20000,
        "Partiel",
      ]);
    }
  });
});
