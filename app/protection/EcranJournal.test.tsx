// @vitest-environment jsdom
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { IDBFactory } from "fake-indexeddb";
import { fermerBase, journaliser, lireJournal, ouvrirBase, STORE_JOURNAL } from "../core";
import type { Compte } from "../comptes/compte";
import { EcranJournal } from "./EcranJournal";

const compte = { id: "p1", identifiant: "proprio", role: "proprietaire", actif: true } as Compte;

beforeEach(async () => {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
});

async function verifier() {
  await userEvent.click(screen.getByRole("button", { name: "Vérifier l'intégrité SHA-256" }));
}

describe("journal screen", () => {
  it("an empty journal is intact with 0 entries", async () => {
    render(<EcranJournal compte={compte} />);
    await verifier();
    expect(await screen.findByText("Chaîne SHA-256 intacte (0 entrées).")).toBeTruthy();
  });

  it("lists the 80 newest entries in five columns and reports a changed entry's position", async () => {
    for (let i = 0; i < 82; i++) await journaliser("proprio", "MAJ_PARAMETRES", "structure", `n${i}`);
    render(<EcranJournal compte={compte} />);
    await vi.waitFor(() => expect(screen.getAllByRole("row")).toHaveLength(81));
    const lignes = screen.getAllByRole("row");
    expect(
      within(lignes[0])
        .getAllByRole("columnheader")
        .map((c) => c.textContent),
    ).toEqual(["Horodatage UTC", "Utilisateur", "Action", "Cible", "Empreinte"]);
    const chaine = await lireJournal();
    const derniere = chaine[81];
    expect(
      within(lignes[1])
        .getAllByRole("cell")
        .map((c) => c.textContent),
    ).toEqual([
      derniere.horodatage.replace("T", " ").slice(0, 19),
      "proprio",
      "MAJ_PARAMETRES",
      "structure",
      derniere.hash_courant.slice(0, 12),
    ]);

    await verifier();
    expect(await screen.findByText("Chaîne SHA-256 intacte (82 entrées).")).toBeTruthy();
    const db = await ouvrirBase();
    await db.put(STORE_JOURNAL, { ...chaine[5], details: "falsifié" });
    await verifier();
    expect(await screen.findByText("Anomalie détectée à l'index 5.")).toBeTruthy();
  });
});
