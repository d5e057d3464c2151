// @vitest-environment jsdom
// A closed lease's account on its sheet: the advance given back at closing is a line of its own and clears
// the credit, before and after it was booked.
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import type { Fiche, ValeursFiche } from "../core";
import type { ContexteModule } from "../modules";
import { verifierCloture } from "./caution";
import { SectionCompteBail } from "./SectionsBaux";

afterEach(cleanup);

const bail = {
  id: "b1",
  numero_bail: "BAI-1",
  locataire_nom: "Awa",
  date_debut: "01/09/2026",
  mode_paiement: "Espèces",
  statut: "Préavis",
} as unknown as Fiche;
const octobre = {
  id: "q1",
  numero_bail: "BAI-1",
  reference_loyer: "LOC-1",
  periode_loyer: "Octobre 2026",
  date_echeance: "05/10/2026",
  quantite: 1,
  prix_unitaire: 100_000,
  statut: "À encaisser",
};
const paiement = {
  id: "p1",
  numero_bail: "BAI-1",
  quittance_id: "q1",
  categorie_flux: "Loyer encaissé",
  type_mouvement: "Entrée",
  date_mvt: "05/10/2026",
  montant_mvt: 130_000,
  mode_paiement: "Espèces",
  statut: "Encaissé",
};

function dessiner(mouvements: ValeursFiche[]) {
  const ctx = {
    devise: "FCFA",
    references: { locations_loyers: [octobre], tresorerie_propriete: mouvements },
  } as unknown as ContexteModule;
  render(<SectionCompteBail fiche={bail} ctx={ctx} />);
  return screen.getByRole("region", { name: "Compte du locataire" });
}

it.each([
  ["avant la clôture : l'avance reste au crédit", false, "Avance de 30 000 FCFA", 2],
  ["après la clôture : l'avance restituée solde le compte", true, "À jour", 3],
])("%s", (_cas, close, solde, lignes) => {
  const v = verifierCloture(
    bail,
    { dateSortie: "31/10/2026", retenues: [] },
    { depot: 0, avance: 30_000, devise: "FCFA" },
  );
  if (!v.ok) throw new Error(v.erreur);
  const section = dessiner(close ? [paiement, ...v.cloture.mouvements] : [paiement]);
  expect(within(section).getByText("Solde du compte").nextSibling?.textContent).toBe(solde);
  const rangees = within(section).getAllByRole("row").slice(1);
  expect(rangees).toHaveLength(lignes);
  if (close)
    expect(rangees.at(-1)?.textContent).toMatch(
      /^31\/10\/2026Avance restituée au locataireEspèces30\s000 FCFA0 FCFA$/,
    );
});
