import { moduleParId, type Fiche } from "../core";
import { filtrerFiches, preparerRecherche, TOUS } from "../modules/liste";
import { libelleBien, texteRechercheLoyer } from "./biens";

const biens = [
  { code_bien: "KLV-2026-002", designation_bien: "Résidence Les Palmiers", adresse_quartier: "Moungali" },
  { code_bien: "KLV-2026-003", designation_bien: "", adresse_quartier: "Poto-Poto" },
] as unknown as Fiche[];
const loyers = [
  { id: "a", reference_loyer: "Q1", code_bien: "KLV-2026-002", prix_unitaire: 250000, montant_total: 250000 },
  { id: "b", reference_loyer: "Q2", code_bien: "KLV-2026-003", prix_unitaire: 110000, montant_total: 110000 },
] as unknown as Fiche[];

describe("les biens par leur nom dans les locations", () => {
  it("la recherche trouve une location par le nom de son bien et par un montant écrit avec ses espaces", () => {
    const config = moduleParId("module2");
    const fiches = loyers.map((f) => ({ ...f }));
    preparerRecherche(fiches, (f) => texteRechercheLoyer(f, { biens_immobiliers: biens }));
    const trouve = (terme: string) =>
      filtrerFiches(config, fiches, TOUS, terme).map((f) => f.reference_loyer);
    expect(trouve("residence les palmiers")).toEqual(["Q1"]);
    expect(trouve("Poto")).toEqual(["Q2"]);
    expect(trouve("250 000")).toEqual(["Q1"]);
    expect(trouve("250000")).toEqual(["Q1"]);
    expect(trouve("110 000")).toEqual(["Q2"]);
  });

  it("les suggestions montrent le code et le nom du bien", () => {
    expect(libelleBien(biens[0])).toBe("KLV-2026-002 — Résidence Les Palmiers");
    expect(libelleBien(biens[1])).toBe("KLV-2026-003");
  });
});
