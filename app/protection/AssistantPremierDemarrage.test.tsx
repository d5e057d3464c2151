// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { IDBFactory } from "fake-indexeddb";
import { fermerBase, lireJournal, ouvrirBase, STORE_COMPTES } from "../core";
import type { Compte } from "../comptes/compte";
import { AssistantPremierDemarrage, MESSAGES_ASSISTANT } from "./AssistantPremierDemarrage";
import { CLE_BROUILLON } from "./brouillon";
import { empreinteSecret } from "../comptes/crypto";
import { CLE_SESSION } from "./session";
import { lireStructure } from "../core/structure";

beforeEach(async () => {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  sessionStorage.clear();
});

function ouvrir() {
  const onTermine = vi.fn();
  render(<AssistantPremierDemarrage onTermine={onTermine} />);
  return { onTermine, u: userEvent.setup() };
}
const comptes = async () => (await (await ouvrirBase()).getAll(STORE_COMPTES)) as Compte[];
const creer = () => screen.getByRole("button", { name: "Créer le compte et démarrer" });

describe("first-run wizard", () => {
  it("creates the owner from step 1 alone, with the initial values of step 2", async () => {
    const { onTermine, u } = ouvrir();
    expect(screen.getByText("Initialisation de l'appareil maître")).toBeTruthy();
    expect(screen.getByText(MESSAGES_ASSISTANT.avertissementPin)).toBeTruthy();
    await u.type(screen.getByLabelText("Code PIN personnel (6 chiffres) *"), "12x34567");
    await u.type(screen.getByLabelText("Confirmer le code PIN *"), "123456");
    await u.click(creer());
    await vi.waitFor(() => expect(onTermine).toHaveBeenCalled(), { timeout: 15_000 });

    const [compte] = await comptes();
    expect(onTermine).toHaveBeenCalledWith(compte);
    expect(compte).toMatchObject({
      identifiant: "proprietaire",
      nom_affiche: "proprietaire",
      nom_complet: "proprietaire",
      role: "proprietaire",
      actif: true,
    });
    expect(compte).not.toHaveProperty("mot_de_passe_hash_hex");
    expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(compte.pin_hash_hex).toBe(await empreinteSecret("123456", compte.sel_hex));
    expect(await lireStructure()).toMatchObject({
      nomOrganisme: "Mon Entreprise",
      villeSignature: "Brazzaville",
      signataireFonction: "Le Directeur",
      paysCode: "CG",
    });
    expect((await lireJournal()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ["proprietaire", "INITIALISATION", "appareil_maitre", "Mon Entreprise"],
    ]);
    expect(sessionStorage.getItem(CLE_SESSION)).toBe(compte.id);
    expect(localStorage.getItem(CLE_BROUILLON)).toBeNull();
  });

  it("keeps its progress without the PIN and resumes it on the next opening", async () => {
    const { u } = ouvrir();
    const identifiant = screen.getByLabelText("Identifiant du Propriétaire *");
    await u.clear(identifiant);
    await u.type(identifiant, "Mireille");
    await u.type(screen.getByLabelText("Code PIN personnel (6 chiffres) *"), "654321");
    await u.selectOptions(screen.getByLabelText("Pays et devise (CFA / RDC hors ligne) *"), "CD");
    await u.click(screen.getByRole("button", { name: "Configurer ma structure" }));
    await u.type(screen.getByLabelText("Nom de votre structure"), "SCI Lumumba");
    expect(localStorage.getItem(CLE_BROUILLON)).not.toContain("654321");

    cleanup();
    const { u: u2, onTermine } = ouvrir();
    expect((screen.getByLabelText("Nom de votre structure") as HTMLInputElement).value).toBe("SCI Lumumba");
    await u2.click(screen.getByRole("button", { name: "Précédent" }));
    expect((screen.getByLabelText("Identifiant du Propriétaire *") as HTMLInputElement).value).toBe(
      "Mireille",
    );
    expect((screen.getByLabelText("Code PIN personnel (6 chiffres) *") as HTMLInputElement).value).toBe("");
    await u2.type(screen.getByLabelText("Code PIN personnel (6 chiffres) *"), "654321");
    await u2.type(screen.getByLabelText("Confirmer le code PIN *"), "654321");
    await u2.click(creer());
    await vi.waitFor(() => expect(onTermine).toHaveBeenCalled(), { timeout: 15_000 });
    expect(await lireStructure()).toMatchObject({
      nomOrganisme: "SCI Lumumba",
      devise: "CDF",
      paysCode: "CD",
    });
  });

  it.each([
    ["   ", "123456", "123456", MESSAGES_ASSISTANT.identifiantVide],
    ["proprietaire", "12345", "12345", MESSAGES_ASSISTANT.pinInvalide],
    ["proprietaire", "123456", "123465", MESSAGES_ASSISTANT.pinsDifferents],
    ["proprietaire", "123456", "", MESSAGES_ASSISTANT.pinsDifferents],
  ])(
    "identifier %j, PIN %j then %j: refused, nothing written",
    async (identifiant, pin, confirmation, message) => {
      const { onTermine, u } = ouvrir();
      const champ = screen.getByLabelText("Identifiant du Propriétaire *");
      await u.clear(champ);
      await u.type(champ, identifiant);
      await u.type(screen.getByLabelText("Code PIN personnel (6 chiffres) *"), pin);
      if (confirmation) await u.type(screen.getByLabelText("Confirmer le code PIN *"), confirmation);
      await u.click(screen.getByRole("button", { name: "Configurer ma structure" }));
      await u.click(creer());
      expect(screen.getByRole("alert").textContent).toBe(message);
      expect(onTermine).not.toHaveBeenCalled();
      expect(await comptes()).toEqual([]);
    },
  );
});
