// @vitest-environment jsdom
// "Relances du jour" on the dashboard: a stage sent is journaled on the owner's device, never in training.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { lireJournal, ouvrirBase, STRUCTURE_DEFAUT } from "../core";
import { baseNeuve } from "../core/outils-test";
import type { Compte } from "../comptes/compte";
import { SectionRelancesDuJour } from "./SectionRelancesDuJour";

beforeEach(async () => {
  await baseNeuve();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 10, 20, 9, 0, 0));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const compte = {
  id: "c1",
  identifiant: "awa",
  nom_complet: "Awa",
  role: "proprietaire",
} as unknown as Compte;

it.each([
  ["compte réel : journalisée", false, 1],
  ["formation : jamais journalisée", true, 0],
])("relance envoyée depuis le tableau de bord, %s", async (_cas, modeFormation, entrees) => {
  const db = await ouvrirBase();
  await db.put("baux_locataires", {
    id: "b1",
    numero_bail: "BAI-1",
    locataire_nom: "Grâce",
    telephone: "+242 06 612 34 58",
    date_debut: "01/09/2026",
    loyer_mensuel: 100_000,
    jour_echeance: 5,
    statut: "En cours",
  });
  await db.put("locations_loyers", {
    id: "q1",
    numero_bail: "BAI-1",
    reference_loyer: "LOC-1",
    date_echeance: "05/10/2026",
    quantite: 1,
    prix_unitaire: 100_000,
    statut: "À encaisser",
  });
  render(
    <SectionRelancesDuJour
      compte={compte}
      structure={STRUCTURE_DEFAUT}
      modeCollaborateur={false}
      modeFormation={modeFormation}
      largeur={1280}
      comptages={{}}
      onOuvrirFiche={vi.fn()}
    />,
  );
  const section = await screen.findByRole("region", { name: "Relances du jour" });
  await userEvent.click(await within(section).findByRole("button", { name: "Relance à Grâce par WhatsApp" }));
  await waitFor(() => expect(section.textContent).toContain("Relance envoyée"));
  expect((await lireJournal()).filter((e) => e.action === "RELANCE_ETAPE")).toHaveLength(entrees);
});
