import { describe, expect, it } from "vitest";
import type { EntreeJournal, Fiche } from "../core";
import { cibleDe, entreeRetenue, lireEntree, type FichesParTable } from "./journalLisible";

const entree = (utilisateur: string, action: string, cible: string, details = ""): EntreeJournal => ({
  id: `${action}-${cible}`,
  horodatage: "2026-03-01T10:00:00.000Z",
  utilisateur,
  action,
  cible,
  details,
  hash_precedent: "0".repeat(64),
  hash_courant: "a".repeat(64),
});

const fiche = (id: string, valeurs: Record<string, unknown>): Fiche => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 2,
  cree_le: "2026-01-01T00:00:00.000Z",
  modifie_le: "2026-01-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
  ...valeurs,
});

const fiches: FichesParTable = new Map([
  [
    "locations_loyers",
    new Map([
      [
        "q1",
        fiche("q1", {
          reference_loyer: "LOC-2026-014",
          locataire_nom: "Mme Ngoma",
          montant_verse: 150000,
          mode_encaissement: "Espèces",
          statut: "Payé",
        }),
      ],
    ]),
  ],
  [
    "tresorerie_propriete",
    new Map([
      [
        "m1",
        fiche("m1", {
          reference_mvt: "CAI-7",
          designation: "Loyer mars — Mme Ngoma",
          categorie_flux: "Loyer encaissé",
          montant_mvt: 75000.4,
          mode_paiement: "Airtel Money",
        }),
      ],
      [
        "p1",
        fiche("p1", {
          reference_mvt: "CAI-8",
          designation: "Loyer Mars 2026 — Mme Ngoma (quittance LOC-2026-014)",
          categorie_flux: "Loyer encaissé",
          montant_mvt: 50000,
          mode_paiement: "Espèces",
          quittance_id: "q1",
          encaisse_par: "jean",
        }),
      ],
    ]),
  ],
  [
    "biens_immobiliers",
    new Map([["b1", fiche("b1", { code_bien: "KLV-1", designation_bien: "Villa", type_bien: "Studio" })]]),
  ],
]);

describe("journal lisible", () => {
  it.each<[string, EntreeJournal, [string, string, string, boolean]]>([
    [
      "un encaissement : qui, combien, comment",
      entree("caissier", "MODIFICATION", "locations_loyers:q1", "version=3"),
      ["Locations, baux et loyers", "LOC-2026-014", "Mme Ngoma · 150 000 FCFA · Espèces · Payé", false],
    ],
    [
      "un mouvement de trésorerie",
      entree("awa", "CREATION", "tresorerie_propriete:m1", "version=1"),
      [
        "Trésorerie et rentabilité immobilière",
        "Loyer mars — Mme Ngoma",
        "Loyer encaissé · 75 000 FCFA · Airtel Money",
        false,
      ],
    ],
    [
      "un paiement de bail : qui l'a encaissé, combien, comment, pour quelle quittance",
      entree("jean", "CREATION", "tresorerie_propriete:p1", "version=1"),
      [
        "Trésorerie et rentabilité immobilière",
        "Loyer Mars 2026 — Mme Ngoma (quittance LOC-2026-014)",
        "Loyer encaissé · 50 000 FCFA · Espèces · encaissé par jean",
        false,
      ],
    ],
    [
      "un module sans résumé dédié : ses colonnes, sans la clé ni les dates",
      entree("awa", "CONFLIT_RESOLU_LOCAL", "biens_immobiliers:b1", "version=5"),
      ["Biens, lots et titres fonciers", "KLV-1", "Villa · Studio", false],
    ],
    [
      "une fiche supprimée depuis garde son id brut",
      entree("awa", "RELANCE_LOYER", "locations_loyers:disparue-1b3a", ""),
      ["Locations, baux et loyers", "disparue-1b3a", "Fiche supprimée depuis", true],
    ],
    [
      "une suppression groupée",
      entree("awa", "SUPPRESSION_GROUPEE", "biens_immobiliers", "nb=3"),
      ["Biens, lots et titres fonciers", "—", "3 fiche(s) supprimée(s)", false],
    ],
    [
      "une entrée hors des modules garde sa cible et ses détails",
      entree("proprio", "AJOUT_COLLABORATEUR", "caissier", "operateur"),
      ["—", "caissier", "operateur", false],
    ],
    [
      "une cible qui ressemble sans être un module",
      entree("proprio", "MAJ_PARAMETRES", "structure", "SCI | Mabiala"),
      ["—", "structure", "SCI | Mabiala", false],
    ],
  ])("%s", (_, e, [module, cible, resume, supprimee]) => {
    expect(lireEntree(e, fiches, "FCFA")).toEqual({
      entree: e,
      ...(module === "—" ? {} : { table: cibleDe(e)?.table }),
      module,
      cible,
      resume,
      supprimee,
    });
  });

  it("filtre par personne et par module", () => {
    const entrees = [
      entree("caissier", "MODIFICATION", "locations_loyers:q1"),
      entree("awa", "MODIFICATION", "locations_loyers:q2"),
      entree("caissier", "CREATION", "tresorerie_propriete:m1"),
      entree("caissier", "SUPPRESSION_GROUPEE", "locations_loyers", "nb=1"),
      entree("caissier", "DEMARRAGE_WIFI_LOCAL", "http://127.0.0.1:47820", "actif"),
    ];
    const garder = (utilisateur: string, table: string) =>
      entrees.filter((e) => entreeRetenue(e, { utilisateur, table })).map((e) => e.id);
    expect(garder("", "")).toHaveLength(entrees.length);
    expect(garder("caissier", "")).toEqual([entrees[0].id, entrees[2].id, entrees[3].id, entrees[4].id]);
    expect(garder("", "locations_loyers")).toEqual([entrees[0].id, entrees[1].id, entrees[3].id]);
    expect(garder("caissier", "locations_loyers")).toEqual([entrees[0].id, entrees[3].id]);
    expect(garder("personne", "")).toEqual([]);
  });
});
