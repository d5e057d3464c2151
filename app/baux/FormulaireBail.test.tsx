// @vitest-environment jsdom
// The lease form against the lease's receipts: an end moved before a month already prepared, or a number
// that its receipts carry, is refused on the field, and the stored lease stays as it was.
import { createRef, type MutableRefObject } from "react";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { fermerBase, genererExemples, lireFiches, moduleParId, NOM_BASE, TABLE_BAUX } from "../core";
import { EcranModuleAutonome } from "../modules/EcranModuleAutonome";
import { enregistrerExtensionModule } from "../modules";
import { extensionBaux } from "./extension";

let retirer: () => void = () => {};
beforeEach(() => {
  localStorage.clear();
  retirer = enregistrerExtensionModule(extensionBaux);
});
afterEach(async () => {
  retirer();
  cleanup();
  await fermerBase();
  await new Promise<void>((ok) => {
    const r = indexedDB.deleteDatabase(NOM_BASE);
    r.onsuccess = r.onerror = r.onblocked = () => ok();
  });
});

const formulaire = () => screen.getByRole("form");
const champ = (libelle: string) =>
  within(formulaire()).getByLabelText(libelle, { exact: true }) as HTMLInputElement;

async function modifierBailDeGrace() {
  await genererExemples("proprio");
  render(
    <EcranModuleAutonome
      config={moduleParId("module6")}
      utilisateur="proprio"
      role="proprietaire"
      devise="FCFA"
      structure={{ nomOrganisme: "Mon Entreprise", paysCode: "CG", devise: "FCFA" }}
      modeFormation={false}
      onDonneesModifiees={vi.fn()}
      onDirtyChange={vi.fn()}
      onVueChange={vi.fn()}
      onEntrainerFormulaire={vi.fn()}
      refRetour={createRef() as MutableRefObject<(() => boolean) | null>}
    />,
  );
  const ligne = await screen.findByRole("row", { name: /Grâce Mabiala/ });
  await userEvent.click(within(ligne).getByRole("button", { name: "Modifier" }));
}

async function remplacer(libelle: string, valeur: string) {
  await userEvent.clear(champ(libelle));
  await userEvent.type(champ(libelle), valeur);
  await userEvent.click(within(formulaire()).getByRole("button", { name: "Mettre à jour" }));
}

const bailDeGrace = async () =>
  (await lireFiches(TABLE_BAUX)).find((b) => b.locataire_nom === "Grâce Mabiala");

describe("formulaire d'un bail qui a des quittances", { timeout: 20_000 }, () => {
  it.each([
    [
      "Fin du bail",
      "31/10/2026",
      "La quittance QTT-KLV-101 (Novembre 2026) est due après la fin du bail : supprimez-la, ou choisissez une fin du bail à partir de son échéance.",
    ],
    [
      "N° bail *",
      "BAI-KLV-509",
      "Des quittances ou des paiements portent le n° BAI-KLV-501 : ce numéro de bail ne peut plus changer.",
    ],
  ])("refuse « %s » = %s sur le champ, sans rien écrire", async (libelle, valeur, message) => {
    await modifierBailDeGrace();
    const avant = await bailDeGrace();
    await remplacer(libelle, valeur);
    await screen.findByText(message);
    expect(champ(libelle).getAttribute("aria-invalid")).toBe("true");
    expect(await bailDeGrace()).toEqual(avant);
  });

  it("accepte une fin à partir de la dernière échéance préparée", async () => {
    await modifierBailDeGrace();
    await remplacer("Fin du bail", "30/11/2026");
    await screen.findByText("Modifications enregistrées.");
    await waitFor(async () => expect((await bailDeGrace())?.date_fin).toBe("30/11/2026"));
  });
});
