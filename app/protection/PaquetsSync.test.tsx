// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { ouvrirBase, type Fiche } from "../core";
import { baseNeuve } from "../core/outils-test";
import { lireConflits, viderConflits } from "../depot/conflits";
import { PaquetsSync } from "./PaquetsSync";

beforeEach(baseNeuve);
afterEach(() => {
  cleanup();
  viderConflits();
});

const fiche = (nom: string): Fiche => ({
  id: "b1",
  designation_bien: nom,
  op_uuid: `op-${nom}`,
  version_enregistrement: 2,
  cree_le: "2026-01-01T00:00:00.000Z",
  modifie_le: "2026-01-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
});

const fichierJson = (contenu: unknown) =>
  new File([typeof contenu === "string" ? contenu : JSON.stringify(contenu)], "paquet.json", {
    type: "application/json",
  });

it("importe un fichier choisi, passe ses conflits au shell et remet le choix à zéro", async () => {
  await (await ouvrirBase()).put("biens_immobiliers", fiche("Ici"));
  const onMessage = vi.fn();
  const onDonneesModifiees = vi.fn();
  render(<PaquetsSync utilisateur="awa" onDonneesModifiees={onDonneesModifiees} onMessage={onMessage} />);
  const choix = screen.getByLabelText<HTMLInputElement>("Fichier de paquet sync");

  await userEvent.upload(choix, fichierJson({ tables: { biens_immobiliers: [fiche("Là-bas")] } }));
  await waitFor(() =>
    expect(onMessage).toHaveBeenCalledWith(
      "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.",
      "succes",
    ),
  );
  expect(lireConflits().map((c) => [c.id, c.source, c.distant.designation_bien])).toEqual([
    ["b1", "paquet", "Là-bas"],
  ]);
  expect(onDonneesModifiees).toHaveBeenCalledOnce();
  expect(choix.value).toBe("");

  await userEvent.upload(choix, fichierJson({ application: "com.vantro.logivo", donnees: "…" }));
  await waitFor(() =>
    expect(onMessage).toHaveBeenLastCalledWith(
      "Ce fichier n'est pas un paquet de synchronisation.",
      "erreur",
    ),
  );
  expect(lireConflits()).toHaveLength(1);
});

it("sans boîte de message fournie, dit le résultat au-dessus des boutons", async () => {
  render(<PaquetsSync utilisateur="awa" onDonneesModifiees={vi.fn()} />);
  await userEvent.upload(screen.getByLabelText("Fichier de paquet sync"), fichierJson("{ pas du json"));
  expect((await screen.findByRole("alert")).textContent).toContain("Fichier de synchronisation invalide.");
  expect(screen.getByRole("button", { name: "Importer paquet sync (.json)" })).toHaveProperty(
    "disabled",
    false,
  );
});
