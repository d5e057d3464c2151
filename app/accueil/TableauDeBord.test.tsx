// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogue, fermerBase, ouvrirBase } from "../core";
import { STRUCTURE_DEFAUT } from "../core";
import type { Compte } from "../comptes/compte";
import { compterEnregistrements } from "../depot/donnees";
import {
  TableauDeBordAutonome as TableauDeBord,
  type ProprietesTableauDeBordAutonome as ProprietesTableauDeBord,
} from "./TableauDeBordAutonome";

afterEach(cleanup);

const compte = (role: string): Compte => ({
  id: "c1",
  identifiant: "awa",
  nom_affiche: "awa",
  nom_complet: "Awa Mbemba",
  role,
  sel_hex: "",
  pin_hash_hex: "",
  actif: true,
  cree_le: "2026-01-01T00:00:00.000Z",
});

const vides = Object.fromEntries(catalogue.map((m) => [m.id, 0]));

function dessiner(modif: Partial<ProprietesTableauDeBord> = {}) {
  const props: ProprietesTableauDeBord = {
    compte: compte("proprietaire"),
    structure: { ...STRUCTURE_DEFAUT, nomOrganisme: "Patrimoine Awa" },
    modules: catalogue,
    comptages: vides,
    modeCollaborateur: false,
    largeur: 1280,
    onOuvrirModule: vi.fn(),
    onChargerExemples: vi.fn(async () => undefined),
    ...modif,
  };
  render(<TableauDeBord {...props} />);
  return props;
}

describe("tableau de bord", () => {
  it("titre, ligne de session et accès rapide avec les comptes", async () => {
    const p = dessiner({ comptages: { ...vides, module2: 7 } });
    screen.getByRole("heading", { name: "Tableau de bord — Patrimoine Awa" });
    expect(document.querySelector(".ligne-session")?.textContent).toBe(
      "République du Congo · FCFA · Session : Awa Mbemba (Propriétaire)",
    );
    const locations = screen.getByRole("button", { name: /Locations, baux et loyers/ });
    expect(within(locations).getByText("7")).toBeTruthy();
    await userEvent.click(locations);
    expect(p.onOuvrirModule).toHaveBeenCalledWith("module2");
  });

  it("sous 640 px : deux puces et les noms courts", () => {
    dessiner({ largeur: 390, compte: compte("lecteur") });
    expect(Array.from(document.querySelectorAll(".puce")).map((e) => e.textContent)).toEqual([
      "République du Congo · FCFA",
      "Awa Mbemba (Lecteur)",
    ]);
    expect(screen.getByRole("button", { name: /^Rentabilité/ })).toBeTruthy();
  });

  it.each([
    ["rien d'enregistré, propriétaire", {}, true],
    ["un enregistrement existe", { comptages: { ...vides, module5: 1 } }, false],
    ["mode collaborateur", { modeCollaborateur: true }, false],
    ["lecteur", { compte: compte("lecteur") }, false],
    ["opérateur", { compte: compte("operateur") }, true],
  ])("« Charger des exemples » : %s", (_, modif, visible) => {
    dessiner(modif);
    expect(screen.queryByRole("button", { name: "Charger des exemples (6 modules)" }) !== null).toBe(visible);
  });

  it.each([false, true])("les sections savent si la session est en formation (%s)", (modeFormation) => {
    dessiner({
      modeFormation,
      sections: [{ id: "x", Composant: (p) => <p>{`formation : ${String(p.modeFormation)}`}</p> }],
    });
    expect(screen.getByText(`formation : ${String(modeFormation)}`)).toBeTruthy();
  });

  it("un échec du chargement des exemples est dit en français", async () => {
    dessiner({ onChargerExemples: vi.fn(async () => Promise.reject(new Error("quota"))) });
    await userEvent.click(screen.getByRole("button", { name: "Charger des exemples (6 modules)" }));
    expect((await screen.findByRole("alert")).textContent).toContain("Le chargement des exemples a échoué");
  });
});

describe("comptage des enregistrements", () => {
  beforeEach(async () => {
    await fermerBase();
    indexedDB.deleteDatabase("vantro_com_vantro_logivo");
  });

  it("laisse de côté les fiches d'entraînement", async () => {
    const db = await ouvrirBase();
    const table = catalogue[0].table;
    await db.put(table, { id: "a", est_formation: false });
    await db.put(table, { id: "b", est_formation: true });
    await db.put(table, { id: "c" });
    await db.put(catalogue[4].table, { id: "d", est_formation: true });
    expect(await compterEnregistrements()).toEqual({ ...vides, module1: 2 });
  });
});
