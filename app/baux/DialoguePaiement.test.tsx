// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, it, vi } from "vitest";
import type { Fiche } from "../core";
import type { ContexteModule } from "../modules";
import { DialoguePaiement } from "./DialoguePaiement";

afterEach(cleanup);

const fiche = {
  id: "q1",
  reference_loyer: "QTT-1",
  locataire_nom: "Awa",
  periode_loyer: "Mars 2026",
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 0,
  reste_a_payer: 110000,
  statut: "À encaisser",
} as unknown as Fiche;

it("le montant s'affiche et se tape avec ses séparateurs de milliers", async () => {
  const ctx = {
    devise: "FCFA",
    informer: vi.fn(),
    utilisateur: "awa",
    config: { table: "locations_loyers" },
    fiches: [fiche],
    lireTable: async () => [],
  } as unknown as ContexteModule;
  render(<DialoguePaiement ctx={ctx} fiche={fiche} fermer={vi.fn()} />);
  const montant = screen.getByRole("textbox", { name: "Montant encaissé (FCFA)" }) as HTMLInputElement;
  expect(montant.value).toBe("110 000");
  await userEvent.clear(montant);
  await userEvent.type(montant, "50000");
  expect(montant.value).toBe("50 000");
  await userEvent.clear(montant);
  await userEvent.type(montant, "1 250 000");
  expect(montant.value).toBe("1 250 000");
});
