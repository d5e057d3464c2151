// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import {
  enregistrerStructure,
  lireStructure,
  ouvrirBase,
  STRUCTURE_DEFAUT,
  type Fiche,
  type Structure,
} from "../core";
import { baseNeuve } from "../core/outils-test";
import { lireConflits, viderConflits } from "../depot/conflits";
import { PaquetsSync } from "./PaquetsSync";
import { construirePaquet, texteFichierPaquet } from "./paquetSync";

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

it("importe un fichier choisi, passe ses conflits à l'application et remet le choix à zéro", async () => {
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

const SCI: Structure = {
  ...STRUCTURE_DEFAUT,
  niveaux: [],
  nomOrganisme: "SCI Mabiala",
  signataireNom: "J. Mabiala",
};

/** An encrypted package written by a device whose profile is the SCI's, then this device's fresh base. */
async function paquetChiffre(): Promise<File> {
  await enregistrerStructure(SCI, "autre");
  await (await ouvrirBase()).put("biens_immobiliers", fiche("Là-bas"));
  const texte = await texteFichierPaquet(await construirePaquet(), "phrase du paquet", 1000);
  await baseNeuve();
  return fichierJson(texte);
}

function dessiner() {
  const onMessage = vi.fn();
  const onStructureModifiee = vi.fn();
  render(
    <PaquetsSync
      utilisateur="awa"
      onDonneesModifiees={vi.fn()}
      onMessage={onMessage}
      onStructureModifiee={onStructureModifiee}
    />,
  );
  return { onMessage, onStructureModifiee };
}

it("un paquet chiffré demande sa phrase, refuse la mauvaise sans rien écrire et prend le profil d'un appareil neuf", async () => {
  const fichier = await paquetChiffre();
  const { onMessage, onStructureModifiee } = dessiner();
  await userEvent.upload(screen.getByLabelText("Fichier de paquet sync"), fichier);
  const dialogue = await screen.findByRole("dialog", { name: "Importer un paquet chiffré" });
  const phrase = screen.getByLabelText("Phrase secrète *");
  await userEvent.type(phrase, "pas la bonne");
  await userEvent.click(screen.getByRole("button", { name: "Déchiffrer et importer" }));
  expect((await screen.findByRole("alert")).textContent).toBe(
    "Phrase secrète incorrecte ou paquet de synchronisation invalide.",
  );
  expect(await (await ouvrirBase()).getAll("biens_immobiliers")).toEqual([]);
  expect(onMessage).not.toHaveBeenCalled();

  await userEvent.clear(phrase);
  await userEvent.type(phrase, "phrase du paquet");
  await userEvent.click(screen.getByRole("button", { name: "Déchiffrer et importer" }));
  await waitFor(() => expect(dialogue.isConnected).toBe(false));
  await waitFor(() =>
    expect(onMessage).toHaveBeenCalledWith(
      "Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. " +
        "Profil de l'entreprise repris du paquet : SCI Mabiala.",
      "succes",
    ),
  );
  expect(onStructureModifiee).toHaveBeenCalledWith(expect.objectContaining({ nomOrganisme: "SCI Mabiala" }));
  expect((await lireStructure()).signataireNom).toBe("J. Mabiala");
});

it.each([
  ["Garder mon profil", "Agence Bakala"],
  ["Reprendre le profil du paquet", "SCI Mabiala"],
])("un appareil au profil déjà rempli est consulté : « %s »", async (bouton, nomApres) => {
  const fichier = await paquetChiffre();
  await enregistrerStructure({ ...SCI, nomOrganisme: "Agence Bakala" }, "awa");
  const { onStructureModifiee } = dessiner();
  await userEvent.upload(screen.getByLabelText("Fichier de paquet sync"), fichier);
  await userEvent.type(await screen.findByLabelText("Phrase secrète *"), "phrase du paquet");
  await userEvent.click(screen.getByRole("button", { name: "Déchiffrer et importer" }));
  await userEvent.click(await screen.findByRole("button", { name: bouton }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect((await lireStructure()).nomOrganisme).toBe(nomApres);
  expect(onStructureModifiee).toHaveBeenCalledTimes(nomApres === "SCI Mabiala" ? 1 : 0);
});

it("l'export demande la phrase deux fois, ou avertit avant d'exporter en clair", async () => {
  dessiner();
  await userEvent.click(screen.getByRole("button", { name: "Exporter paquet sync (.json)" }));
  await screen.findByRole("dialog", { name: "Exporter un paquet de synchronisation" });
  await userEvent.type(screen.getByLabelText("Phrase secrète *"), "phrase du paquet");
  await userEvent.type(screen.getByLabelText("Confirmer la phrase secrète *"), "phrase du paquét");
  await userEvent.click(screen.getByRole("button", { name: "Chiffrer et enregistrer" }));
  expect((await screen.findByRole("alert")).textContent).toBe(
    "Les deux phrases secrètes ne correspondent pas.",
  );

  await userEvent.click(screen.getByRole("checkbox", { name: "Exporter sans chiffrement (déconseillé)" }));
  expect(screen.queryByLabelText("Phrase secrète *")).toBeNull();
  screen.getByText(/contient en clair les noms et téléphones de vos locataires/);
  screen.getByRole("button", { name: "Enregistrer sans chiffrement" });
});
