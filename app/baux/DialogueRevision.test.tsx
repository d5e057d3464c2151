// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, it, vi } from "vitest";
import type { Fiche } from "../core";
import type { ContexteModule } from "../modules";
import { DialogueRevision } from "./DialogueRevision";

afterEach(cleanup);

const bail = {
  id: "b1",
  numero_bail: "BAI-1",
  locataire_nom: "Awa",
  date_debut: "01/03/2025",
  loyer_mensuel: 100_000,
  revision_type: "Pourcentage périodique",
  revision_taux: 5,
  revision_periode: 2,
  statut: "En cours",
  version_enregistrement: 2,
  op_uuid: "op-ancien",
} as unknown as Fiche;

// Months already prepared when the revision is applied: before its date, from it, and one changed by hand.
const quittance = (id: string, periode: string, echeance: string, prix: number) =>
  ({
    id,
    numero_bail: "BAI-1",
    reference_loyer: `LOC-${id}`,
    periode_loyer: periode,
    date_echeance: echeance,
    quantite: 1,
    prix_unitaire: prix,
    statut: "À encaisser",
    version_enregistrement: 1,
  }) as unknown as Fiche;
const quittances = [
  quittance("1", "Février 2027", "05/02/2027", 100_000),
  quittance("2", "Mars 2027", "05/03/2027", 100_000),
  quittance("3", "Avril 2027", "05/04/2027", 90_000),
  { ...quittance("4", "Mars 2027", "05/03/2027", 100_000), numero_bail: "BAI-2" },
];

it("propose la date et le loyer de la clause, refuse une saisie fausse, puis enregistre le bail entier une fois", async () => {
  const enregistrer = vi.fn(async (_table: string, valeurs: Record<string, unknown>) => ({
    ok: true as const,
    fiche: valeurs as Fiche,
  }));
  const ctx = {
    devise: "FCFA",
    utilisateur: "awa",
    collaborateur: false,
    modeFormation: true,
    structure: {},
    enregistrer,
    lireTable: vi.fn(async () => quittances),
    informer: vi.fn(),
    apresModification: vi.fn(async () => {}),
  } as unknown as ContexteModule;
  render(<DialogueRevision ctx={ctx} bail={bail} fermer={vi.fn()} />);
  screen.getByText(
    "Awa — loyer actuel : 100 000 FCFA — clause : révision de 5 % tous les 2 ans à compter du 01/03/2025",
  );
  const date = screen.getByRole("textbox", { name: "Date d'effet" }) as HTMLInputElement;
  const loyer = screen.getByRole("textbox", { name: "Nouveau loyer mensuel (FCFA)" }) as HTMLInputElement;
  expect([date.value, loyer.value]).toEqual(["01/03/2027", "105 000"]);

  await userEvent.clear(loyer);
  await userEvent.click(screen.getByRole("button", { name: "Appliquer la révision" }));
  expect(screen.getByRole("alert").textContent).toBe("Saisissez un nouveau loyer entier supérieur à zéro.");
  expect(enregistrer).not.toHaveBeenCalled();

  await userEvent.type(loyer, "104000");
  await userEvent.dblClick(screen.getByRole("button", { name: "Appliquer la révision" }));
  await screen.findByRole("status");
  expect(enregistrer.mock.calls).toEqual([
    [
      "baux_locataires",
      {
        id: "b1",
        numero_bail: "BAI-1",
        locataire_nom: "Awa",
        date_debut: "01/03/2025",
        loyer_mensuel: 104_000,
        loyer_precedent: 100_000,
        revision_appliquee: "01/03/2027",
        revision_clause: "révision de 5 % tous les 2 ans à compter du 01/03/2025",
        revision_type: "Pourcentage périodique",
        revision_taux: 5,
        revision_periode: 2,
        statut: "En cours",
      },
      2,
    ],
    // March, already prepared at the old rent, bills the new one; February keeps the old rent, April its
    // amount typed by hand, and another lease's receipt is none of this revision's business.
    [
      "locations_loyers",
      {
        id: "2",
        numero_bail: "BAI-1",
        reference_loyer: "LOC-2",
        periode_loyer: "Mars 2027",
        date_echeance: "05/03/2027",
        quantite: 1,
        prix_unitaire: 104_000,
        statut: "À encaisser",
      },
      1,
    ],
  ]);
  expect(screen.getByRole("status").textContent).toBe("Loyer révisé : 104 000 FCFA à compter du 01/03/2027.");
  screen.getByText("Déjà préparée, mise au nouveau loyer : LOC-2 (Mars 2027).");
  screen.getByRole("button", { name: "Avis de révision du loyer" });
});
