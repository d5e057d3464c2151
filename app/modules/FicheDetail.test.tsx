// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { moduleParId, type Fiche } from "../core";
import { FicheDetail } from "./FicheDetail";

afterEach(cleanup);

/** The value shown under a label of the sheet's grid. */
const valeur = (libelle: string) =>
  screen.getByText(libelle).closest(".fiche-item")!.querySelector("dd")!.textContent;

describe("fiche", () => {
  it("montre un montant saisi, même nul, en montant, et un montant laissé vide par « — »", () => {
    const bail = {
      id: "b1",
      numero_bail: "BAI-2026-0001",
      loyer_mensuel: 100000,
      charges_mensuelles: 0,
      revision_type: "Aucune",
      revision_montant: "",
      depot_garantie: null,
    } as unknown as Fiche;
    render(
      <FicheDetail
        config={moduleParId("module6")}
        fiche={bail}
        devise="FCFA"
        peutEcrire={false}
        peutSupprimer={false}
        onSupprimer={() => undefined}
        onModifier={() => undefined}
      />,
    );
    expect(
      [
        "Loyer mensuel (FCFA)",
        "Charges mensuelles (FCFA)",
        "Nouveau loyer (FCFA)",
        "Dépôt de garantie (FCFA)",
        "Révision du loyer",
      ].map(valeur),
    ).toEqual(["100 000 FCFA", "0 FCFA", "—", "—", "Aucune"]);
  });
});
