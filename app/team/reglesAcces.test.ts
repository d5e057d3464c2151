// What the main device tells its LAN server of the catalogue: every store is described (the server hides a
// store it does not know from the accounts it restricts), linked to its property, and stripped of its money
// figures except where a collaborator needs them to collect rent.
import { describe, expect, it } from "vitest";
import { catalogue } from "../core";
import { reglesAcces } from "./reglesAcces";

describe("règles d'accès publiées", () => {
  const regles = reglesAcces();

  it("chaque module dit par quel champ il tient à son bien, et ce qu'en reçoit un rôle sans montants", () => {
    for (const m of catalogue) {
      expect(regles.liens_bien[m.table], m.table).toBe("code_bien");
      expect(regles.sans_montants[m.table], m.table).toBeDefined();
    }
  });

  it.each([
    ["biens_immobiliers", { masques: ["prix_unitaire", "valeur_stock", "loyer_mensuel"] }],
    ["locations_loyers", {}],
    ["baux_locataires", {}],
    ["travaux_entretien", { masques: ["prix_unitaire", "montant_total", "montant_verse", "reste_a_payer"] }],
    ["taxes_obligations", { masques: ["montant_attendu", "montant_verse", "reste_a_payer"] }],
    ["tresorerie_propriete", { lignes: { champ: "categorie_flux", valeurs: ["Loyer encaissé"] } }],
  ])("%s", (table, attendu) => {
    expect(regles.sans_montants[table]).toEqual(attendu);
  });

  it("les paiements et remises nomment leur collaborateur", () => {
    expect(regles.collecteur).toEqual({ tresorerie_propriete: "encaisse_par" });
  });
});
