import { catalogue, type DefinitionChamp } from "../core";
import {
  colonnesTelephone,
  construireRangees,
  disposerChamps,
  pourcentagesRangee,
  profilDuChamp,
} from "./disposition";

// Per module: rows of "key profile percent", "h" when the field takes half a line on phones.
const ATTENDU: Record<string, string[][]> = {
  module1: [
    ["code_bien modere 22", "designation_bien etendu 45", "type_bien genereux 33"],
    [
      "adresse_quartier genereux 38",
      "date_acquisition modere 25",
      "quantite_stock compact 12",
      "prix_unitaire modere 25",
    ],
    ["valeur_stock modere 34", "loyer_mensuel modere 33", "statut modere 33"],
    ["observations pleine_largeur 100"],
  ],
  module2: [
    [
      "reference_loyer modere 22 h",
      "date_echeance modere 22 h",
      "code_bien modere 22",
      "locataire_nom genereux 34",
    ],
    ["telephone modere 29 h", "periode_loyer modere 29 h", "quantite compact 14", "prix_unitaire modere 28"],
    ["montant_total modere 25", "montant_verse modere 25", "reste_a_payer modere 25", "statut modere 25"],
    ["numero_bail modere 34", "lot modere 33", "solde_anterieur modere 33"],
    ["observations pleine_largeur 100"],
  ],
  module3: [
    [
      "reference_travaux modere 22 h",
      "date_intervention modere 22 h",
      "code_bien modere 22",
      "corps_etat genereux 34",
    ],
    [
      "artisan_prestataire genereux 38",
      "quantite compact 12",
      "prix_unitaire modere 25",
      "montant_total modere 25",
    ],
    ["montant_verse modere 34", "reste_a_payer modere 33", "statut modere 33"],
    ["observations pleine_largeur 100"],
  ],
  module4: [
    [
      "reference_taxe modere 22 h",
      "date_limite modere 22 h",
      "code_bien modere 22",
      "type_obligation genereux 34",
    ],
    ["organisme genereux 34", "exercice modere 22", "montant_attendu modere 22", "montant_verse modere 22"],
    ["reste_a_payer modere 50", "statut modere 50"],
    ["observations pleine_largeur 100"],
  ],
  module5: [
    ["reference_mvt modere 25 h", "date_mvt modere 25 h", "code_bien modere 25", "type_mouvement modere 25"],
    ["categorie_flux genereux 33", "designation etendu 45", "mode_paiement modere 22 h"],
    ["montant_mvt modere 50 h", "statut modere 50"],
    ["observations pleine_largeur 100"],
  ],
  module6: [
    ["numero_bail modere 22", "code_bien modere 22", "lot modere 22", "locataire_nom genereux 34"],
    ["telephone modere 22", "piece_identite genereux 34", "date_debut modere 22 h", "date_fin modere 22 h"],
    [
      "loyer_mensuel modere 29",
      "charges_mensuelles modere 29",
      "jour_echeance compact 14",
      "depot_garantie modere 28",
    ],
    [
      "revision_type genereux 43",
      "revision_taux compact 14",
      "revision_periode compact 14",
      "revision_date modere 29",
    ],
    ["revision_montant modere 34", "mode_paiement modere 33", "statut modere 33"],
    ["observations pleine_largeur 100"],
  ],
};

describe("mise en page des formulaires", () => {
  it.each(catalogue.map((m) => [m.id, m] as const))("%s suit le tableau de disposition", (id, module) => {
    const places = disposerChamps(module.champs, "FCFA");
    const rangees: string[][] = [];
    for (const p of places) {
      (rangees[p.rangee] ??= []).push(
        `${p.cle} ${p.profil} ${p.pourcentage}${p.colonneTelephone === "half" ? " h" : ""}`,
      );
    }
    expect(rangees).toEqual(ATTENDU[id]);
  });

  it.each([
    [
      [20, 40, 30],
      [22, 45, 33],
    ],
    [
      [20, 20, 20, 20],
      [25, 25, 25, 25],
    ],
    [
      [40, 60],
      [40, 60],
    ],
    [
      [0, 0, 0],
      [34, 33, 33],
    ],
    [[100], [100]],
    [
      [30, 30, 30, 20],
      [28, 27, 27, 18],
    ],
  ])("pourcentages d'une rangée de poids %j", (poids, attendu) => {
    expect(pourcentagesRangee(poids)).toEqual(attendu);
    expect(pourcentagesRangee(poids).reduce((s, p) => s + p, 0)).toBe(100);
  });

  it("remonte un champ étroit isolé dans la rangée précédente tant qu'elle reste sous 115", () => {
    // 40 + 40 close the row at the third 40; the lone 20 then joins the 40 before it.
    expect(construireRangees([40, 40, 40, 20])).toEqual([
      [0, 1],
      [2, 3],
    ]);
    // 30 + 30 + 30 (90) + 20 would exceed 100: the 20 starts a row, then moves up (110 ≤ 115).
    expect(construireRangees([30, 30, 30, 20])).toEqual([[0, 1, 2, 3]]);
    // Previous row already full of four fields: its last field comes down to keep company.
    expect(construireRangees([20, 20, 20, 20, 20])).toEqual([
      [0, 1, 2],
      [3, 4],
    ]);
    // Never next to a full-width field.
    expect(construireRangees([100, 20])).toEqual([[0], [1]]);
  });

  it("apparie les champs compatibles deux à deux sur téléphone", () => {
    expect(colonnesTelephone([true, true, false, true, false, true, true, true])).toEqual([
      "half",
      "half",
      "full",
      "full",
      "full",
      "half",
      "half",
      "full",
    ]);
  });

  const champ = (c: Partial<DefinitionChamp>): DefinitionChamp => ({
    cle: "x",
    libelle: "X",
    type: "texte",
    ...c,
  });
  it.each([
    [{ cle: "nb_pieces", type: "entier" as const }, "compact"],
    [{ cle: "surface_m2", type: "entier" as const }, "modere"],
    [{ cle: "age_locataire", libelle: "Age du locataire" }, "compact"],
    [{ cle: "ville_naissance" }, "modere"],
    [{ cle: "x", libelle: "Nom complet" }, "etendu"],
    [{ cle: "x", libelle: "Adresse postale" }, "genereux"],
    [{ cle: "matricule_agent" }, "modere"],
    [{ cle: "commentaire_libre" }, "pleine_largeur"],
    [{ cle: "x", court: true }, "modere"],
    [{ cle: "x" }, "genereux"],
  ])("profil de %j", (c, profil) => {
    expect(profilDuChamp(champ(c))).toBe(profil);
  });
});
