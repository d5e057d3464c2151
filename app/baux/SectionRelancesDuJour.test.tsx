// @vitest-environment jsdom
// "Relances du jour" on the dashboard: a stage sent is journaled on the owner's device, never in training;
// what a tenant owes is shown to whoever collects it, whatever the role, but only for the properties the
// account was given.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lireJournal, ouvrirBase, STRUCTURE_DEFAUT, TABLE_BAUX, TABLE_LOYERS } from "../core";
import { baseNeuve } from "../core/outils-test";
import type { Compte } from "../comptes/compte";
import { SectionRelancesDuJourAutonome as SectionRelancesDuJour } from "./SectionRelancesDuJour";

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

/** The section alone on the dashboard of a desktop, for that account. */
function dessiner(qui: Compte, modeFormation = false) {
  render(
    <SectionRelancesDuJour
      compte={qui}
      structure={STRUCTURE_DEFAUT}
      modeCollaborateur={false}
      modeFormation={modeFormation}
      largeur={1280}
      comptages={{}}
      onOuvrirFiche={vi.fn()}
    />,
  );
}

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
  dessiner(compte, modeFormation);
  const section = await screen.findByRole("region", { name: "Relances du jour" });
  await userEvent.click(await within(section).findByRole("button", { name: "Relance à Grâce par WhatsApp" }));
  await waitFor(() => expect(section.textContent).toContain("Relance envoyée"));
  expect((await lireJournal()).filter((e) => e.action === "RELANCE_ETAPE")).toHaveLength(entrees);
});

/** Two leases on two properties, each with November's rent unpaid: 15 days late on the 20th. */
async function deposerDeuxBaux() {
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
}

const compteDe = (role: string, perimetre_biens?: string[]) =>
  ({ id: "c", identifiant: "omar", nom_complet: "Omar", role, perimetre_biens }) as unknown as Compte;

describe("relances du jour selon le compte", () => {
  it.each([
    ["le propriétaire voit tout", compteDe("proprietaire"), ["Grâce Mabiala", "Pharmacie La Confiance"]],
    [
      "un opérateur sans restriction aussi",
      compteDe("operateur"),
      ["Grâce Mabiala", "Pharmacie La Confiance"],
    ],
    ["un opérateur limité à KLV-1 : son bien seul", compteDe("operateur", ["KLV-1"]), ["Grâce Mabiala"]],
    ["un lecteur limité à KLV-2 : son bien seul", compteDe("lecteur", ["KLV-2"]), ["Pharmacie La Confiance"]],
  ])("%s, avec ce que doit chaque locataire", async (_cas, qui, locataires) => {
    await deposerDeuxBaux();
    dessiner(qui);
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
    await deposerDeuxBaux();
    dessiner(compteDe("operateur", ["KLV-9"]));
    expect(await screen.findByText(/^Aucune relance due aujourd'hui\./)).toBeTruthy();
  });
});

it("ne compte plus la quittance d'exemple d'un bail dès que les quittances réelles existent, comme le mois", async () => {
  // Grâce's real November receipt is 15 days late; an example receipt of October sits beside it.
  await deposerDeuxBaux();
  const db = await ouvrirBase();
  await db.delete(TABLE_LOYERS, "q2");
  await db.put(TABLE_LOYERS, {
    id: "ex-module2-1",
    numero_bail: "BAI-1",
    code_bien: "KLV-1",
    reference_loyer: "QTT-EX-1",
    date_echeance: "05/10/2026",
    quantite: 1,
    prix_unitaire: 100_000,
    montant_verse: 0,
    statut: "À encaisser",
    est_exemple: true,
  });
  dessiner(compte);
  const section = await screen.findByRole("region", { name: "Relances du jour" });
  const lignes = await within(section).findAllByRole("listitem");
  expect(lignes.map((l) => l.textContent)).toEqual([
    expect.stringMatching(/^Grâce MabialaKLV-1100\s000 FCFARelance — 15 jours de retard/),
  ]);
});
