// @vitest-environment jsdom
// The "Remise d'espèces" dialog: what it refuses (nothing saved), the handover record it saves, and a
// refusal of the store shown in the dialog.
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CATEGORIE_REMISE, TABLE_TRESORERIE } from "../core";
import type { Depot } from "../depot";
import { DialogueRemise } from "./DialogueRemise";

afterEach(cleanup);

function ouvrir(
  enregistrer: Depot["enregistrer"] = vi.fn(async () => ({ ok: true as const, fiche: {} as never })),
) {
  const depot = { mode: "proprietaire", enregistrer } as unknown as Depot;
  const onEnregistree = vi.fn();
  const fermer = vi.fn();
  render(
    <DialogueRemise
      collaborateur="jean"
      detenu={75000}
      devise="FCFA"
      utilisateur="proprio"
      depot={depot}
      onEnregistree={onEnregistree}
      fermer={fermer}
    />,
  );
  const montant = screen.getByRole("textbox", { name: "Montant remis (FCFA)" }) as HTMLInputElement;
  const date = screen.getByRole("textbox", { name: "Date de remise" }) as HTMLInputElement;
  return { enregistrer, onEnregistree, montant, date };
}

const valider = () => userEvent.click(screen.getByRole("button", { name: "Enregistrer la remise" }));

describe("Remise d'espèces", () => {
  it.each([
    ["plus que ce qu'il détient", "80000", "20/03/2026", /^jean ne détient que 75\s000 FCFA en espèces\.$/],
    ["un montant nul", "0", "20/03/2026", /^Saisissez un montant remis entier supérieur à zéro\.$/],
    ["une date impossible", "10000", "31/02/2026", /./],
  ])("refuse %s sans rien enregistrer", async (_cas, somme, jour, attendu) => {
    const { enregistrer, onEnregistree, montant, date } = ouvrir();
    await userEvent.clear(montant);
    await userEvent.type(montant, somme);
    await userEvent.clear(date);
    await userEvent.type(date, jour);
    await valider();
    expect((await screen.findByRole("alert")).textContent).toMatch(attendu);
    expect(enregistrer).not.toHaveBeenCalled();
    expect(onEnregistree).not.toHaveBeenCalled();
  });

  it("propose tout ce qu'il détient, enregistre la remise comme mouvement de trésorerie et le dit", async () => {
    const { enregistrer, onEnregistree, montant, date } = ouvrir();
    expect(montant.value).toMatch(/^75\s000$/);
    await userEvent.clear(montant);
    await userEvent.type(montant, "50000");
    await userEvent.clear(date);
    await userEvent.type(date, "20/03/2026");
    await valider();
    expect(enregistrer).toHaveBeenCalledTimes(1);
    const demande = vi.mocked(enregistrer).mock.calls[0][0];
    expect(demande.table).toBe(TABLE_TRESORERIE);
    expect(demande.utilisateur).toBe("proprio");
    expect(demande.valeurs).toMatchObject({
      categorie_flux: CATEGORIE_REMISE,
      encaisse_par: "jean",
      montant_mvt: 50000,
      date_mvt: "20/03/2026",
      mode_paiement: "Espèces",
      code_bien: "",
    });
    expect(onEnregistree.mock.calls[0][0]).toMatch(
      /^Remise d'espèces de 50\s000 FCFA enregistrée pour jean \(reste détenu : 25\s000 FCFA\)\.$/,
    );
  });

  it("montre le refus de l'enregistrement et garde la saisie", async () => {
    const { onEnregistree, montant } = ouvrir(
      vi.fn(async () => ({ ok: false as const, message: "Disque plein." })),
    );
    await valider();
    expect((await screen.findByRole("alert")).textContent).toBe("Disque plein.");
    expect(montant.value).toMatch(/^75\s000$/);
    expect(onEnregistree).not.toHaveBeenCalled();
  });
});
