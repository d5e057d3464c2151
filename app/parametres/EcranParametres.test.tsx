// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { IDBFactory } from "fake-indexeddb";
import { useState } from "react";
import { catalogue, fermerBase, genererExemples, lireFiches, lireJournal } from "../core";
import { CLE_ORIENTATION } from "../documents";
import type { Compte } from "../comptes/compte";
import { EcranParametresAutonome as EcranParametres } from "./EcranParametres";
import { lireStructure, STRUCTURE_DEFAUT, type Structure } from "../core/structure";

const fichiers: string[] = [];
vi.mock("../documents", async (original) => ({
  ...(await original<typeof import("../documents")>()),
  enregistrerFichierBlob: async (nom: string, _type: string, blob: Blob) => {
    fichiers.push(
      await new Promise<string>((ok, ko) => {
        const lecteur = new FileReader();
        lecteur.onload = () => ok(String(lecteur.result));
        lecteur.onerror = () => ko(lecteur.error);
        lecteur.readAsText(blob);
      }),
    );
    return { ok: true, chemin: nom, message: `Fichier enregistré dans : /docs/${nom}` };
  },
}));

const compte = { id: "p1", identifiant: "proprio", role: "proprietaire", actif: true } as Compte;
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);

function ouvrir(initiale: Structure = { ...STRUCTURE_DEFAUT }, titulaire: Compte = compte) {
  const suivi = { structure: initiale, donneesModifiees: 0, comptesRestaures: 0, sale: false };
  const refRetour: { current: (() => boolean) | null } = { current: null };
  function Hote() {
    const [structure, setStructure] = useState(initiale);
    return (
      <EcranParametres
        compte={titulaire}
        structure={structure}
        onStructureModifiee={(s) => {
          suivi.structure = s;
          setStructure(s);
        }}
        onDonneesModifiees={() => suivi.donneesModifiees++}
        onComptesRestaures={() => void suivi.comptesRestaures++}
        onDirtyChange={(sale) => (suivi.sale = sale)}
        refRetour={refRetour}
      />
    );
  }
  render(<Hote />);
  return { suivi, refRetour, u: userEvent.setup() };
}

vi.setConfig({ testTimeout: 30_000 });

const message = () =>
  screen.findByText(
    (_, el) => el?.classList.contains("barre-message-texte") ?? false,
    {},
    { timeout: 10_000 },
  );
const actions = async () => (await lireJournal()).map((e) => `${e.action}:${e.details}`);

beforeEach(async () => {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  fichiers.length = 0;
});

describe("identity form", () => {
  it("keeps edits on the screen, reports them unsaved, and hands over the profile only once saved", async () => {
    const { suivi, u } = ouvrir();
    const nom = screen.getByLabelText("Entreprise *");
    await u.clear(nom);
    await u.type(nom, "SCI Mayombe");
    await u.type(screen.getByLabelText("Mentions en-tête A4"), " — siège");
    await u.selectOptions(screen.getByLabelText("Pays & devise"), "CD");
    expect(screen.getByLabelText("Mentions en-tête A4")).toHaveProperty(
      "value",
      "République démocratique du Congo\nDevise : CDF (CDF)",
    );
    // Nothing typed reaches the rest of the application before it is saved.
    expect(suivi.structure).toEqual(STRUCTURE_DEFAUT);
    expect(suivi.sale).toBe(true);
    expect(await actions()).toEqual([]);

    // A visual switched on is saved alone; the typed identity still waits for its own save.
    await u.click(screen.getByLabelText("Apposer ma signature"));
    await vi.waitFor(() => expect(suivi.structure.apposerSignature).toBe(true));
    expect(suivi.structure.nomOrganisme).toBe(STRUCTURE_DEFAUT.nomOrganisme);
    expect(screen.getByLabelText("Entreprise *")).toHaveProperty("value", "SCI Mayombe");
    expect(suivi.sale).toBe(true);

    await u.click(screen.getByRole("button", { name: "Enregistrer l'identité" }));
    expect((await message()).textContent).toBe("Identité et préférences documentaires enregistrées.");
    await vi.waitFor(() =>
      expect(suivi.structure).toMatchObject({ nomOrganisme: "SCI Mayombe", paysCode: "CD", devise: "CDF" }),
    );
    await vi.waitFor(() => expect(suivi.sale).toBe(false));
    expect(await lireStructure()).toEqual(suivi.structure);
    expect(await actions()).toEqual([
      `MAJ_PARAMETRES:${STRUCTURE_DEFAUT.nomOrganisme}`,
      "MAJ_PARAMETRES:SCI Mayombe",
    ]);
    expect(suivi.donneesModifiees).toBe(2);
  });
});

it("changes the PIN from the settings: current PIN, new PIN twice", async () => {
  const { creerCompteProprietaire } = await import("../comptes/compteProprietaire");
  const cree = await creerCompteProprietaire("proprio", "123456", { ...STRUCTURE_DEFAUT });
  const { u } = ouvrir(STRUCTURE_DEFAUT, cree);
  await u.type(screen.getByLabelText("Code PIN actuel *"), "111111");
  await u.type(screen.getByLabelText("Nouveau code PIN (6 chiffres) *"), "654321");
  await u.type(screen.getByLabelText("Confirmer le nouveau code PIN *"), "654321");
  await u.click(screen.getByRole("button", { name: "Changer le code PIN" }));
  expect((await screen.findByRole("alert")).textContent).toBe("Le code PIN actuel est incorrect.");
  await u.clear(screen.getByLabelText("Code PIN actuel *"));
  await u.type(screen.getByLabelText("Code PIN actuel *"), "123456");
  await u.click(screen.getByRole("button", { name: "Changer le code PIN" }));
  expect((await message()).textContent).toBe("Code PIN modifié. Utilisez-le dès le prochain déverrouillage.");
  expect(screen.getByLabelText("Code PIN actuel *")).toHaveProperty("value", "");
  expect(await actions()).toEqual(["INITIALISATION:Mon Entreprise", "CHANGEMENT_PIN:proprio"]);
});

describe("logo, signature and stamp", () => {
  it("imports an image, switches it on, and keeps it stored when the box is unticked", async () => {
    const { suivi, u } = ouvrir();
    await u.upload(
      screen.getByLabelText("Importer mon logo"),
      new File([PNG], "logo.png", { type: "image/png" }),
    );
    expect((await message()).textContent).toBe("Visuel importé et activé pour vos documents A4.");
    expect(suivi.structure.afficherLogo).toBe(true);
    expect(suivi.structure.logoDataUrl).toMatch(/^data:image\/png;base64,iVBORw0KGgo/);
    expect(screen.getByAltText("Aperçu logo")).toBeTruthy();

    await u.click(screen.getByLabelText("Afficher mon logo sur les PDF"));
    await vi.waitFor(async () => expect((await lireStructure()).afficherLogo).toBe(false));
    expect((await lireStructure()).logoDataUrl).toBe(suivi.structure.logoDataUrl);
    expect(await actions()).toHaveLength(2);
  });

  it.each([
    ["a text file named .png", new File(["bonjour"], "faux.png", { type: "image/png" })],
    ["an empty file", new File([], "vide.jpg", { type: "image/jpeg" })],
  ])("refuses %s and changes nothing", async (_cas, fichier) => {
    const { suivi, u } = ouvrir();
    await u.upload(screen.getByLabelText("Importer ma signature"), fichier);
    expect((await message()).textContent).toBe("Impossible de charger ce fichier image.");
    expect(suivi.structure).toEqual(STRUCTURE_DEFAUT);
    expect(await actions()).toEqual([]);
  });

  it("goes back to handwriting: signature and stamp off, logo untouched", async () => {
    const { suivi, u } = ouvrir({
      ...STRUCTURE_DEFAUT,
      afficherLogo: true,
      apposerSignature: true,
      apposerCachet: true,
    });
    await u.click(screen.getByRole("button", { name: "Retour au manuscrit" }));
    expect((await message()).textContent).toBe(
      "Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.",
    );
    expect(suivi.structure).toMatchObject({
      afficherLogo: true,
      apposerSignature: false,
      apposerCachet: false,
    });
    expect(await lireStructure()).toEqual(suivi.structure);
  });
});

it("stores an orientation choice at once and restores the recommendations", async () => {
  const { u } = ouvrir();
  const groupes = screen.getAllByRole("group", { name: "Orientation du document A4 (impression et PDF)" });
  await u.click(within(groupes[1]).getByRole("button", { name: "Portrait" }));
  expect((await message()).textContent).toBe("Orientation des états récapitulatifs enregistrée : Portrait.");
  expect(JSON.parse(localStorage.getItem(CLE_ORIENTATION) ?? "{}").liste).toBe("portrait");
  await u.click(screen.getByRole("button", { name: "Rétablir les recommandations (Portrait / Paysage)" }));
  expect(localStorage.getItem(CLE_ORIENTATION)).toBeNull();
  expect(within(groupes[1]).getByRole("button", { name: "Paysage" }).getAttribute("aria-pressed")).toBe(
    "true",
  );
});

describe("backup dialog", () => {
  it("exports, refuses a short or wrong pass phrase, then restores", async () => {
    await genererExemples("proprio");
    const { suivi, refRetour, u } = ouvrir({ ...STRUCTURE_DEFAUT, nomOrganisme: "SCI Export" });

    await u.click(screen.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }));
    expect(screen.getByRole("dialog", { name: "Sauvegarde chiffrée AES-256-GCM" })).toBeTruthy();
    expect(screen.getByText("Exporter une sauvegarde chiffrée")).toBeTruthy();
    await u.type(screen.getByLabelText("Phrase secrète *"), "12345");
    await u.click(screen.getByRole("button", { name: "Chiffrer et enregistrer" }));
    expect(screen.getByRole("alert").textContent).toBe(
      "La phrase secrète doit contenir au moins 6 caractères.",
    );
    await u.type(screen.getByLabelText("Phrase secrète *"), "6");
    expect(screen.queryByRole("alert")).toBeNull();
    // The phrase is asked twice: a mismatch saves nothing.
    await u.type(screen.getByLabelText("Confirmer la phrase secrète *"), "123465");
    await u.click(screen.getByRole("button", { name: "Chiffrer et enregistrer" }));
    expect(screen.getByRole("alert").textContent).toBe("Les deux phrases secrètes ne correspondent pas.");
    expect(fichiers).toEqual([]);
    await u.clear(screen.getByLabelText("Confirmer la phrase secrète *"));
    await u.type(screen.getByLabelText("Confirmer la phrase secrète *"), "123456");
    await u.click(screen.getByRole("button", { name: "Chiffrer et enregistrer" }));
    expect((await message()).textContent).toMatch(
      /^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans : \/docs\/klv-sauvegarde-\d+\.vantro\.json$/,
    );
    expect(screen.queryByRole("dialog")).toBeNull();

    const avant = await lireFiches(catalogue[0].table);
    await enregistrerStructureVide();
    const choix = () =>
      u.upload(
        screen.getByLabelText("Restaurer sauvegarde"),
        new File([fichiers[0]], "s.json", { type: "application/json" }),
      );
    await choix();
    await screen.findByText("Restaurer une sauvegarde chiffrée");
    // What a restore replaces is said first, before any pass phrase is asked.
    expect(
      screen.getByText("Toutes les données de cet appareil seront remplacées par celles de la sauvegarde."),
    ).toBeTruthy();
    expect(screen.queryByLabelText("Phrase secrète *")).toBeNull();
    expect(refRetour.current?.()).toBe(true);
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(refRetour.current?.()).toBe(false);

    await choix();
    await u.click(await screen.findByRole("button", { name: "Remplacer les données" }));
    // Nothing was tried yet: no error under the empty field.
    await screen.findByLabelText("Phrase secrète *");
    expect(screen.queryByRole("alert")).toBeNull();
    await u.type(screen.getByLabelText("Phrase secrète *"), "123457");
    await u.click(screen.getByRole("button", { name: "Déchiffrer et restaurer" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Phrase secrète incorrecte ou fichier de sauvegarde invalide.",
    );
    expect(await lireFiches(catalogue[0].table)).toEqual([]);

    await u.clear(screen.getByLabelText("Phrase secrète *"));
    await u.type(screen.getByLabelText("Phrase secrète *"), "123456");
    await u.click(screen.getByRole("button", { name: "Déchiffrer et restaurer" }));
    await screen.findByText("Sauvegarde restaurée : 6 module(s), 18 fiche(s).", {}, { timeout: 10_000 });
    expect(await lireFiches(catalogue[0].table)).toEqual(avant);
    expect(suivi.structure.nomOrganisme).toBe("SCI Export");
    expect(suivi.donneesModifiees).toBe(1);
    // The accounts came back from the file too: the signed-in one is read again.
    expect(suivi.comptesRestaures).toBe(1);
  });
});

/** Another state of the data before restoring: no records in the first module. */
async function enregistrerStructureVide() {
  const { effacerExemples } = await import("../core");
  await act(async () => void (await effacerExemples("proprio")));
}

it("example tools report their counts and refresh the data", async () => {
  const { suivi, u } = ouvrir();
  await u.click(screen.getByRole("button", { name: "Générer des exemples" }));
  expect((await message()).textContent).toBe("18 exemples créés.");
  await u.click(screen.getByRole("button", { name: "Effacer les exemples" }));
  await vi.waitFor(async () =>
    expect((await message()).textContent).toBe("18 exemples supprimés (vos fiches réelles sont préservées)."),
  );
  expect(suivi.donneesModifiees).toBe(2);
});

it("sliders show their value and store the display preferences", async () => {
  ouvrir();
  fireEvent.change(screen.getByLabelText("Hauteur (44 px)"), { target: { value: "46" } });
  expect(screen.getByLabelText("Hauteur (46 px)")).toBeTruthy();
  expect(JSON.parse(localStorage.getItem("vantro-form-affichage-p1") ?? "{}").hauteurChampPx).toBe(46);
  expect(document.documentElement.style.getPropertyValue("--vantro-field-height")).toBe("46px");
});
