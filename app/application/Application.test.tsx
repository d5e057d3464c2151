// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fermerBase, lireJournal, ouvrirBase, STORE_COMPTES } from "../core";
import type { Compte } from "../comptes/compte";
import { chiffrerSauvegarde, serialiserEnveloppe } from "../protection";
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

describe("une valeur stockée qui n'est pas ce que son champ attend", () => {
  it("se lit en texte sur le tableau de bord et dans la liste, sans jamais vider l'application", async () => {
    await semer([compte("c1", "proprio")]);
    const db = await ouvrirBase();
    await db.put("locations_loyers", {
      id: "l1",
      reference_loyer: "LOC-1",
      date_echeance: "01/01/2020",
      locataire_nom: { toString: 0 },
      statut: "En retard",
      quantite: 1,
      prix_unitaire: 100,
      montant_total: 100,
      montant_verse: 0,
      reste_a_payer: 100,
      version_enregistrement: 1,
      est_exemple: false,
      est_formation: false,
    });
    sessionStorage.setItem("vantro-session-uid", "c1");
    render(<Application />);
    await screen.findByRole("heading", { name: "Tableau de bord — Mon Entreprise" });
    expect(screen.queryByText("Cet écran n'a pas pu s'afficher")).toBeNull();
    const nav = screen.getByRole("navigation", { name: "Navigation principale" });
    await userEvent.click(within(nav).getByRole("button", { name: /Locations/ }));
    expect((await screen.findAllByText('{"toString":0}')).length).toBeGreaterThan(0);
    expect(screen.queryByText("Cet écran n'a pas pu s'afficher")).toBeNull();
  });
});

describe("premier démarrage sur un nouvel ordinateur", () => {
  it("on a new computer, « Restaurer une sauvegarde » brings back the device and leads to the PIN", async () => {
    const proprio = {
      id: "c1",
      identifiant: "awa",
      nom_affiche: "Awa",
      nom_complet: "Awa Diallo",
      role: "proprietaire",
      sel_hex: "00",
      pin_hash_hex: "00",
      actif: true,
      cree_le: "2026-01-01T00:00:00.000Z",
    };
    const charge = {
      biens_immobiliers: [{ id: "b1", designation_bien: "Villa", version_enregistrement: 1 }],
      comptes: [proprio],
    };
    const fichier = serialiserEnveloppe(await chiffrerSauvegarde(charge, "phrase-longue", 1000));
    render(<Application />);
    const u = userEvent.setup();
    await screen.findByText("Initialisation de l'appareil maître");
    await u.upload(
      screen.getByLabelText("Restaurer une sauvegarde"),
      new File([fichier], "klv-sauvegarde-1.vantro.json", { type: "application/json" }),
    );
    await u.click(await screen.findByRole("button", { name: "Remplacer les données" }));
    await u.type(screen.getByLabelText("Phrase secrète *"), "phrase-longue");
    await u.click(screen.getByRole("button", { name: "Déchiffrer et restaurer" }));
    await screen.findByLabelText("Code PIN (6 chiffres) *");
    expect((screen.getByLabelText("Compte *") as HTMLInputElement).value).toBe("awa");
    expect(await (await ouvrirBase()).getAll(STORE_COMPTES)).toEqual([proprio]);
    expect((await lireJournal()).map((e) => e.action)).toEqual(["RESTAURATION_SAUVEGARDE"]);
  });
});
