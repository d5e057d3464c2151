// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, it, vi } from "vitest";
import {
  ajouterConflits,
  enregistrerResolveur,
  lireConflits,
  viderConflits,
  type ConflitSync,
  type ResolveurConflit,
} from "../depot/conflits";
import { ModaleConflitsSync } from "./ModaleConflitsSync";

const retraits: (() => void)[] = [];
afterEach(() => {
  cleanup();
  viderConflits();
  retraits.splice(0).forEach((r) => r());
});

const enveloppe = (version?: number) => ({
  op_uuid: `op-${version}`,
  modifie_le: `2026-0${version ?? 1}-01T00:00:00.000Z`,
  cree_le: "2026-01-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
  ...(version === undefined ? {} : { version_enregistrement: version }),
});

function conflit(id: string, source: ConflitSync["source"] = "paquet"): ConflitSync {
  return {
    table: "biens_immobiliers",
    id,
    local: {
      id,
      code_bien: "KLV-1",
      designation_bien: "Villa",
      loyer_mensuel: 150000,
      loyer: null,
      ...enveloppe(4),
    },
    distant: {
      id,
      code_bien: "KLV-1",
      designation_bien: "Villa rénovée",
      loyer_mensuel: 175000,
      champ_libre: "x",
      ...enveloppe(),
    },
    source,
  };
}

function dessiner(onDonneesModifiees = vi.fn()) {
  render(<ModaleConflitsSync utilisateur="awa" onDonneesModifiees={onDonneesModifiees} devise="FCFA" />);
  return onDonneesModifiees;
}

const dialogue = () => screen.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });

it("montre le premier conflit : titre, module, fiche par sa clé, badge, champs libellés, montants formatés et différences surlignées", () => {
  ajouterConflits([conflit("0123456789abcdef"), conflit("b", "wifi")]);
  dessiner();
  const d = dialogue();
  within(d).getByRole("heading", { name: "Conflit de synchronisation (2 restants)" });
  // The record is named as in the lists; its raw id stays at hand in the tooltip.
  expect(d.textContent).toContain("Module : Biens, lots et titres fonciers · Fiche KLV-1");
  expect(within(d).getByText("Fiche KLV-1").getAttribute("title")).toBe("0123456789abcdef");
  within(d).getByText("Conflit paquet local (.json)");
  within(d).getByRole("columnheader", { name: "Ma version locale (v4)" });
  within(d).getByRole("columnheader", { name: "Version distante / Maître (v1)" });
  const lignes = within(d)
    .getAllByRole("row")
    .slice(1)
    .map((r) => [
      ...Array.from(r.children).map((c) => c.textContent),
      r.classList.contains("conflit-difference"),
    ]);
  // The envelope is left out; a field outside the module keeps its name; missing and null read "—".
  expect(lignes).toEqual([
    ["Code bien", "KLV-1", "KLV-1", false],
    ["Nom du bien", "Villa", "Villa rénovée", true],
    ["Loyer cible (FCFA)", "150 000 FCFA", "175 000 FCFA", true],
    ["loyer", "—", "—", false],
    ["champ_libre", "—", "x", true],
  ]);
});

it("« Reporter » vide toute la liste sans rien résoudre", async () => {
  const resolveur = vi.fn<ResolveurConflit>();
  retraits.push(enregistrerResolveur("paquet", resolveur));
  ajouterConflits([conflit("a"), conflit("b"), conflit("c")]);
  dessiner();
  await userEvent.click(within(dialogue()).getByRole("button", { name: "Reporter" }));
  expect(screen.queryByRole("dialog")).toBeNull();
  expect(lireConflits()).toEqual([]);
  expect(resolveur).not.toHaveBeenCalled();
});

it("délègue la résolution à la source, bloque les boutons pendant ce temps puis passe au conflit suivant", async () => {
  let terminer: (message: string) => void = () => undefined;
  const paquet = vi.fn<ResolveurConflit>(() => new Promise<string>((ok) => (terminer = ok)));
  const wifi = vi.fn<ResolveurConflit>(async () => "Version distante prise.");
  retraits.push(enregistrerResolveur("paquet", paquet), enregistrerResolveur("wifi", wifi));
  const premier = conflit("a");
  ajouterConflits([premier, conflit("b", "wifi")]);
  const recompter = dessiner();

  await userEvent.click(within(dialogue()).getByRole("button", { name: "Garder ma version locale" }));
  expect(paquet).toHaveBeenCalledWith(premier, "local", { utilisateur: "awa" });
  for (const nom of ["Reporter", "Garder ma version locale", "Prendre la version distante"])
    expect(within(dialogue()).getByRole("button", { name: nom })).toHaveProperty("disabled", true);

  terminer("Conflit résolu sur a (version locale conservée).");
  await within(dialogue()).findByRole("heading", { name: "Conflit de synchronisation (1 restant)" });
  within(dialogue()).getByText("Conflit Wi-Fi (HTTP 409)");
  expect(recompter).toHaveBeenCalledTimes(1);
  screen.getByText("Conflit résolu sur a (version locale conservée).");

  await userEvent.click(within(dialogue()).getByRole("button", { name: "Prendre la version distante" }));
  expect(wifi).toHaveBeenCalledWith(expect.objectContaining({ id: "b" }), "distant", { utilisateur: "awa" });
  await screen.findByText("Version distante prise.");
  expect(screen.queryByRole("dialog")).toBeNull();
});

it("un échec de résolution garde le conflit et dit pourquoi", async () => {
  retraits.push(
    enregistrerResolveur("paquet", async () => {
      throw new Error("Base de données locale inaccessible : disque plein");
    }),
  );
  ajouterConflits([conflit("a")]);
  const recompter = dessiner();
  await userEvent.click(within(dialogue()).getByRole("button", { name: "Prendre la version distante" }));
  await within(dialogue()).findByText("Base de données locale inaccessible : disque plein");
  expect(lireConflits()).toHaveLength(1);
  expect(recompter).not.toHaveBeenCalled();
  expect(within(dialogue()).getByRole("button", { name: "Reporter" })).toHaveProperty("disabled", false);
});
