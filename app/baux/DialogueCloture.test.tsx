// @vitest-environment jsdom
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, it, vi } from "vitest";
import type { Fiche } from "../core";
import type { ContexteModule } from "../modules";
import { DialogueCloture } from "./DialogueCloture";

afterEach(cleanup);

const bail = {
  id: "b1",
  numero_bail: "BAI-1",
  code_bien: "B1",
  locataire_nom: "Awa",
  date_debut: "01/09/2026",
  statut: "En cours",
  version_enregistrement: 3,
} as unknown as Fiche;
const tables: Record<string, Fiche[]> = {
  locations_loyers: [
    {
      id: "q1",
      numero_bail: "BAI-1",
      reference_loyer: "LOC-1",
      date_echeance: "05/10/2026",
      quantite: 1,
      prix_unitaire: 100_000,
      statut: "À encaisser",
    },
  ] as unknown as Fiche[],
  tresorerie_propriete: [
    {
      id: "d1",
      numero_bail: "BAI-1",
      categorie_flux: "Caution reçue",
      type_mouvement: "Entrée",
      montant_mvt: 200_000,
      date_mvt: "01/09/2026",
      statut: "Encaissé",
    },
  ] as unknown as Fiche[],
  travaux_entretien: [
    {
      id: "t1",
      code_bien: "B1",
      reference_travaux: "TRA-9",
      corps_etat: "Peinture / Façades",
      montant_total: 30_000,
    },
    { id: "t2", code_bien: "B2", reference_travaux: "TRA-8", corps_etat: "Toiture", montant_total: 1 },
  ] as unknown as Fiche[],
};

it("propose l'impayé, prend une réparation de son dossier, calcule le solde et n'écrit qu'une fois", async () => {
  const enregistrer = vi.fn(async (_table: string, valeurs: Record<string, unknown>) => ({
    ok: true as const,
    fiche: valeurs as Fiche,
  }));
  const ctx = {
    devise: "FCFA",
    utilisateur: "awa",
    collaborateur: false,
    modeFormation: true,
    config: { table: "baux_locataires" },
    fiches: [bail],
    structure: {},
    lireTable: async (t: string) => tables[t] ?? [],
    enregistrer,
    informer: vi.fn(),
    apresModification: vi.fn(async () => {}),
  } as unknown as ContexteModule;
  render(<DialogueCloture ctx={ctx} bail={bail} fermer={vi.fn()} />);
  const date = screen.getByRole("textbox", { name: "Date de sortie" });
  await userEvent.clear(date);
  await userEvent.type(date, "31/10/2026");
  await screen.findByText("Dépôt de garantie détenu : 200 000 FCFA");
  const premiere = screen.getByRole("group", { name: "Retenue 1" });
  expect((within(premiere).getByRole("textbox", { name: "Montant (FCFA)" }) as HTMLInputElement).value).toBe(
    "100 000",
  );
  await userEvent.click(screen.getByRole("button", { name: "Ajouter des réparations" }));
  const seconde = screen.getByRole("group", { name: "Retenue 2" });
  const dossier = within(seconde).getByRole("combobox", { name: "Dossier travaux" });
  // Only the works of the lease's property are offered.
  expect(
    within(dossier)
      .getAllByRole("option")
      .map((o) => o.textContent),
  ).toEqual(["Aucun", "TRA-9 — Peinture / Façades — 30 000 FCFA"]);
  await userEvent.selectOptions(dossier, "TRA-9");
  screen.getByText("Montant à restituer au locataire : 70 000 FCFA");

  const bouton = screen.getByRole("button", { name: "Clôturer le bail" });
  await userEvent.dblClick(bouton);
  await screen.findByRole("status");
  expect(enregistrer.mock.calls.map(([t, v]) => [t, v.id])).toEqual([
    ["tresorerie_propriete", "cloture-b1"],
    ["tresorerie_propriete", "cloture-loyers-b1"],
    ["tresorerie_propriete", "cloture-reparations-b1"],
    ["baux_locataires", "b1"],
  ]);
  // The repairs kept are money in for the works, with their works record named.
  expect(enregistrer.mock.calls[2][1]).toMatchObject({
    type_mouvement: "Entrée",
    categorie_flux: "Travaux & Réparations",
    montant_mvt: 30_000,
    observations: "Solde de tout compte — travaux TRA-9",
  });
  expect(enregistrer.mock.calls[3]).toEqual([
    "baux_locataires",
    {
      id: "b1",
      numero_bail: "BAI-1",
      code_bien: "B1",
      locataire_nom: "Awa",
      date_debut: "01/09/2026",
      statut: "Terminé",
      date_fin: "31/10/2026",
    },
    3,
  ]);
  screen.getByText("Bail BAI-1 clôturé le 31/10/2026. Montant à restituer au locataire : 70 000 FCFA.");
  await waitFor(() => expect(screen.getByRole("button", { name: "Solde de tout compte" })).toBeTruthy());
});
