// @vitest-environment jsdom
// "Relances du jour" by account: what a tenant owes is shown to whoever collects it, whatever the role, but
// only for the properties the account was given.
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { ouvrirBase, STRUCTURE_DEFAUT, TABLE_BAUX, TABLE_LOYERS } from "../core";
import type { Compte } from "../comptes";
import { SectionRelancesDuJour } from "./SectionRelancesDuJour";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 10, 20, 9, 0, 0));
});

/** Two leases on two properties, each with November's rent unpaid: 15 days late on the 20th. */
beforeAll(async () => {
  const db = await ouvrirBase();
  for (const [n, code, nom, loyer] of [
    [1, "KLV-1", "Grâce Mabiala", 100_000],
    [2, "KLV-2", "Pharmacie La Confiance", 160_000],
  ] as const) {
    await db.put(TABLE_BAUX, {
      id: `b${n}`,
      numero_bail: `BAI-${n}`,
      code_bien: code,
      locataire_nom: nom,
      telephone: "+242 06 612 34 58",
      date_debut: "01/10/2026",
      loyer_mensuel: loyer,
      jour_echeance: 5,
      statut: "En cours",
    });
    await db.put(TABLE_LOYERS, {
      id: `q${n}`,
      numero_bail: `BAI-${n}`,
      code_bien: code,
      reference_loyer: `LOC-2026-000${n}`,
      date_echeance: "05/11/2026",
      quantite: 1,
      prix_unitaire: loyer,
      montant_verse: 0,
      statut: "À encaisser",
    });
  }
});

const compte = (role: string, perimetre_biens?: string[]) =>
  ({ id: "c", identifiant: "omar", nom_complet: "Omar", role, perimetre_biens }) as unknown as Compte;

describe("relances du jour selon le compte", () => {
  it.each([
    ["le propriétaire voit tout", compte("proprietaire"), ["Grâce Mabiala", "Pharmacie La Confiance"]],
    ["un opérateur sans restriction aussi", compte("operateur"), ["Grâce Mabiala", "Pharmacie La Confiance"]],
    ["un opérateur limité à KLV-1 : son bien seul", compte("operateur", ["KLV-1"]), ["Grâce Mabiala"]],
    ["un lecteur limité à KLV-2 : son bien seul", compte("lecteur", ["KLV-2"]), ["Pharmacie La Confiance"]],
  ])("%s, avec ce que doit chaque locataire", async (_cas, qui, locataires) => {
    render(
      <SectionRelancesDuJour
        compte={qui}
        structure={STRUCTURE_DEFAUT}
        modeCollaborateur={false}
        largeur={1280}
        comptages={{}}
        onOuvrirFiche={vi.fn()}
      />,
    );
    const section = await screen.findByRole("region", { name: "Relances du jour" });
    const lignes = await within(section).findAllByRole("listitem");
    const attendues = {
      "Grâce Mabiala": /^Grâce MabialaKLV-1100\s000 FCFARelance — 15 jours de retard/,
      "Pharmacie La Confiance": /^Pharmacie La ConfianceKLV-2160\s000 FCFARelance — 15 jours de retard/,
    };
    expect(lignes.map((l) => l.textContent)).toEqual(
      locataires.map((l) => expect.stringMatching(attendues[l as keyof typeof attendues])),
    );
  });

  it("un compte à qui aucun bien de la liste n'est confié n'a aucune relance", async () => {
    render(
      <SectionRelancesDuJour
        compte={compte("operateur", ["KLV-9"])}
        structure={STRUCTURE_DEFAUT}
        modeCollaborateur={false}
        largeur={1280}
        comptages={{}}
        onOuvrirFiche={vi.fn()}
      />,
    );
    expect(await screen.findByText(/^Aucune relance due aujourd'hui\./)).toBeTruthy();
  });
});
