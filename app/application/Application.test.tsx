// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fermerBase, ouvrirBase, STORE_COMPTES } from "../core";
import type { Compte } from "../comptes/compte";
import { Application } from "./Application";

const compte = (id: string, identifiant: string, actif = true): Compte => ({
  id,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant,
  role: id === "c1" ? "proprietaire" : "lecteur",
  sel_hex: "00",
  pin_hash_hex: "00",
  actif,
  cree_le: "2026-01-01T00:00:00.000Z",
});

async function semer(comptes: Compte[]) {
  const db = await ouvrirBase();
  for (const c of comptes) await db.put(STORE_COMPTES, c);
}

beforeEach(async () => {
  await fermerBase();
  indexedDB.deleteDatabase("vantro_com_vantro_logivo");
  sessionStorage.clear();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("démarrage", () => {
  it("affiche le texte de chargement puis l'assistant quand il n'y a aucun compte", async () => {
    render(<Application />);
    expect(screen.getByText("Chargement de VANTRO Logivo Pro...")).toBeTruthy();
    await screen.findByLabelText("Identifiant du Propriétaire *");
  });

  it.each([
    ["un marqueur de compte actif reconnecte sans PIN", "c1", false],
    ["un marqueur inconnu verrouille", "zz", true],
    ["un marqueur de compte révoqué verrouille", "c2", true],
    ["sans marqueur, verrouillé", null, true],
  ])("%s", async (_, marqueur, verrouille) => {
    await semer([compte("c1", "proprio"), compte("c2", "ancien", false)]);
    if (marqueur) sessionStorage.setItem("vantro-session-uid", marqueur);
    render(<Application />);
    if (verrouille) {
      await screen.findByText("Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.");
      expect(screen.queryByRole("navigation", { name: "Navigation principale" })).toBeNull();
    } else {
      await screen.findByRole("heading", { name: "Tableau de bord — Mon Entreprise" });
    }
  });

  it("le verrou manuel montre l'écran PIN avec sa raison et retire le marqueur", async () => {
    await semer([compte("c1", "proprio")]);
    sessionStorage.setItem("vantro-session-uid", "c1");
    render(<Application />);
    await userEvent.click(await screen.findByRole("button", { name: "Verrouiller la session" }));
    await screen.findByText("Session verrouillée manuellement.");
    expect(sessionStorage.getItem("vantro-session-uid")).toBeNull();
  });

  it("une base qui ne s'ouvre pas donne un message, jamais l'assistant", async () => {
    vi.spyOn(indexedDB, "open").mockImplementation(() => {
      throw new Error("stockage indisponible");
    });
    render(<Application />);
    expect((await screen.findByRole("alert")).textContent).toMatch(
      /^Base de données locale inaccessible : stockage indisponible/,
    );
    expect(screen.queryByLabelText("Identifiant du Propriétaire *")).toBeNull();
  });
});
