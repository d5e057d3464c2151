// @vitest-environment jsdom
// A lease's stages sent from its sheet, as from "Relances du jour": journaled once and listed, then no longer
// due; in training, sent but never journaled.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { lireJournal, type Fiche } from "../core";
import { baseNeuve } from "../core/outils-test";
import type { ContexteModule } from "../modules";
import { SectionEtapesBail } from "./SectionEtapesBail";

beforeEach(async () => {
  await baseNeuve();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 10, 20, 9, 0, 0));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const bail = {
  id: "b1",
  numero_bail: "BAI-1",
  code_bien: "B1",
  locataire_nom: "Awa",
  telephone: "+242 06 612 34 58",
  date_debut: "01/09/2026",
  loyer_mensuel: 100_000,
  jour_echeance: 5,
  statut: "En cours",
} as unknown as Fiche;
// October unpaid: 46 days late on 20 November, the first reminder is due.
const octobre = {
  id: "q1",
  numero_bail: "BAI-1",
  reference_loyer: "LOC-1",
  date_echeance: "05/10/2026",
  quantite: 1,
  prix_unitaire: 100_000,
  statut: "À encaisser",
} as unknown as Fiche;

function dessiner(modeFormation: boolean) {
  const informer = vi.fn();
  const ctx = {
    devise: "FCFA",
    utilisateur: "awa",
    collaborateur: false,
    modeFormation,
    config: { table: "baux_locataires" },
    fiches: [bail],
    structure: { devise: "FCFA", paysCode: "CG" },
    references: { locations_loyers: [octobre], tresorerie_propriete: [] },
    lireTable: async () => [],
    informer,
  } as unknown as ContexteModule;
  render(<SectionEtapesBail fiche={bail} ctx={ctx} />);
  return informer;
}

it.each([
  ["compte réel : journalisée une fois, listée, plus due", false, 1],
  ["formation : envoyée mais jamais journalisée", true, 0],
])("une relance envoyée depuis la fiche du bail, %s", async (_cas, modeFormation, entrees) => {
  const informer = dessiner(modeFormation);
  const section = screen.getByRole("region", { name: "Relances du bail" });
  const dues = await within(section).findByRole("list", { name: "Étapes dues aujourd'hui" });
  expect(dues.textContent).toMatch(/^Relance due — 46 jours de retard, 100\s000 FCFA/);
  // A reminder has no letter: WhatsApp only.
  expect(
    within(dues)
      .getAllByRole("button")
      .map((b) => b.getAttribute("aria-label")),
  ).toEqual(["Relance à Awa par WhatsApp"]);
  await userEvent.click(within(dues).getByRole("button", { name: "Relance à Awa par WhatsApp" }));
  await waitFor(() =>
    expect(informer).toHaveBeenCalledWith("« Relance » ouverte dans WhatsApp pour Awa.", "succes"),
  );
  const journal = (await lireJournal()).filter((e) => e.action === "RELANCE_ETAPE");
  expect(journal).toHaveLength(entrees);
  if (entrees) {
    expect(JSON.parse(journal[0].details)).toEqual({
      bail: "BAI-1",
      etape: "relance",
      date: "2026-11-20",
      echeance: "05/10/2026",
      montant: 100_000,
    });
    await waitFor(() =>
      expect(within(section).getByRole("row", { name: /Relance/ }).textContent).toMatch(
        /^20\/11\/2026Relance05\/10\/2026100\s000 FCFAawa$/,
      ),
    );
    expect(within(section).queryByRole("list", { name: "Étapes dues aujourd'hui" })).toBeNull();
    expect(section.textContent).toContain("Prochaine étape : Seconde relance, due le 30/11/2026");
  } else {
    expect(within(section).getByRole("list", { name: "Étapes dues aujourd'hui" })).toBeTruthy();
    expect(within(section).getByText("Aucune relance envoyée pour ce bail.")).toBeTruthy();
  }
});
