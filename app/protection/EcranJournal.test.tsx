// @vitest-environment jsdom
// Waits allow for a busy machine: reading the journal and the records it names takes its time there.
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { IDBFactory } from "fake-indexeddb";
import {
  enregistrerFiche,
  fermerBase,
  journaliser,
  lireJournal,
  ouvrirBase,
  STORE_JOURNAL,
  supprimerFiches,
} from "../core";
import type { Compte } from "../comptes/compte";
import { EcranJournalAutonome as EcranJournal } from "./EcranJournal";

const ATTENTE = { timeout: 15_000 };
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

  it("lists the 80 newest entries and reports a changed entry's position", async () => {
    for (let i = 0; i < 82; i++) await journaliser("proprio", "MAJ_PARAMETRES", "structure", `n${i}`);
    render(<EcranJournal compte={compte} />);
    await vi.waitFor(() => expect(screen.getAllByRole("row")).toHaveLength(81), ATTENTE);
    const lignes = screen.getAllByRole("row");
    expect(
      within(lignes[0])
        .getAllByRole("columnheader")
        .map((c) => c.textContent),
    ).toEqual(["Horodatage UTC", "Utilisateur", "Action", "Module", "Cible", "Résumé", "Empreinte"]);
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
      "—",
      "structure",
      "n81",
      derniere.hash_courant.slice(0, 12),
    ]);

    await verifier();
    expect(await screen.findByText("Chaîne SHA-256 intacte (82 entrées).")).toBeTruthy();
    const db = await ouvrirBase();
    await db.put(STORE_JOURNAL, { ...chaine[5], details: "falsifié" });
    await verifier();
    expect(await screen.findByText("Anomalie détectée à l'index 5.")).toBeTruthy();
  });

  it("names each record by its module, display key and summary, and filters by person and by module", async () => {
    const quittance = await enregistrerFiche(
      "locations_loyers",
      {
        reference_loyer: "LOC-9",
        locataire_nom: "Mme Ngoma",
        montant_verse: 150000,
        mode_encaissement: "Espèces",
        statut: "Payé",
      },
      "caissier",
    );
    await enregistrerFiche(
      "biens_immobiliers",
      { id: "b1", code_bien: "KLV-1", designation_bien: "Villa" },
      "proprio",
    );
    await supprimerFiches("biens_immobiliers", ["b1"], "proprio");
    render(<EcranJournal compte={compte} devise="FCFA" />);
    const lignes = async () => {
      await vi.waitFor(() => expect(screen.getAllByRole("row").length).toBeGreaterThan(1), ATTENTE);
      return screen
        .getAllByRole("row")
        .slice(1)
        .map((r) =>
          within(r)
            .getAllByRole("cell")
            .slice(1, 6)
            .map((c) => c.textContent),
        );
    };
    expect(await lignes()).toEqual([
      ["proprio", "SUPPRESSION_GROUPEE", "Biens, lots et titres fonciers", "—", "1 fiche(s) supprimée(s)"],
      ["proprio", "CREATION", "Biens, lots et titres fonciers", "b1", "Fiche supprimée depuis"],
      [
        "caissier",
        "CREATION",
        "Locations, baux et loyers",
        "LOC-9",
        "Mme Ngoma · 150 000 FCFA · Espèces · Payé",
      ],
    ]);
    expect(screen.getByText("LOC-9").getAttribute("title")).toBe(`locations_loyers:${quittance.id}`);

    await userEvent.selectOptions(screen.getByLabelText("Personne"), "caissier");
    await vi.waitFor(async () => expect((await lignes()).map((l) => l[0])).toEqual(["caissier"]), ATTENTE);
    await userEvent.selectOptions(screen.getByLabelText("Personne"), "");
    await userEvent.selectOptions(screen.getByLabelText("Module"), "Biens, lots et titres fonciers");
    await vi.waitFor(
      async () => expect((await lignes()).map((l) => l[1])).toEqual(["SUPPRESSION_GROUPEE", "CREATION"]),
      ATTENTE,
    );
  });
});
