// @vitest-environment jsdom
// "Modifications mises de côté": what the exchange set aside is listed for the owner, newest first, with its
// module and reason; entries of another shape are skipped rather than breaking the screen.
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ecrireMeta } from "../core";
import { CarteRefus } from "./CarteRefus";
import { CLE_REFUSES } from "./echange";

afterEach(cleanup);

const refus = (recu_le: string, utilisateur: string, table: string, id: string, erreur: string) => ({
  recu_le,
  utilisateur,
  table,
  id,
  erreur,
  changement: "{}",
});

describe("Modifications mises de côté", () => {
  it("liste les refus du plus récent au plus ancien, avec leur module et leur raison", async () => {
    await ecrireMeta(CLE_REFUSES, [
      refus("2026-12-01T08:00:00.000Z", "awa", "biens_immobiliers", "b-1", "Champ « Surface » invalide."),
      { recu_le: 12, utilisateur: { toString: 0 } },
      "texte",
      refus("2026-12-02T09:30:00.000Z", "jean", "table_inconnue", "", "Table inconnue."),
    ]);
    render(<CarteRefus />);
    const tableau = await screen.findByRole("table", { name: "Modifications mises de côté" });
    const lignes = within(tableau)
      .getAllByRole("row")
      .slice(1)
      .map((l) =>
        within(l)
          .getAllByRole("cell")
          .map((c) => c.textContent),
      );
    expect(lignes).toEqual([
      ["02/12/2026 09:30", "jean", "table_inconnue", "—", "Table inconnue."],
      ["01/12/2026 08:00", "awa", "Biens, lots et titres fonciers", "b-1", "Champ « Surface » invalide."],
    ]);
  });

  it("dit qu'il n'y a rien quand aucune modification n'a été refusée", async () => {
    await ecrireMeta(CLE_REFUSES, []);
    render(<CarteRefus />);
    await screen.findByText("Aucune modification refusée.");
  });
});
