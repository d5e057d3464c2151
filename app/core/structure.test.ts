import { IDBFactory } from "fake-indexeddb";
import { fermerBase, lireJournal, verifierJournal } from "./";
import { BROUILLON_INITIAL } from "../protection/brouillon";
import {
  appliquerPays,
  enregistrerStructure,
  fusionnerStructure,
  lireStructure,
  STRUCTURE_DEFAUT,
  structureDepuisAssistant,
} from "./structure";

beforeEach(async () => {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
});

describe("fusionnerStructure", () => {
  it.each<[string, unknown, Partial<typeof STRUCTURE_DEFAUT> & Record<string, unknown>]>([
    ["nothing stored", undefined, {}],
    [
      "an older profile without currency",
      { nomOrganisme: "SCI Béthel", paysCode: "CM" },
      { nomOrganisme: "SCI Béthel", paysCode: "CM" },
    ],
    ["an unknown country code", { paysCode: "FR" }, { paysCode: "CG" }],
    ["values of the wrong type", { nomOrganisme: 12, niveaux: "x", afficherLogo: "oui", logoDataUrl: 5 }, {}],
    [
      "images and unknown members kept",
      { cachetDataUrl: "data:image/png;base64,AA", autre: 1 },
      { cachetDataUrl: "data:image/png;base64,AA", autre: 1 },
    ],
  ])("%s", (_cas, stockee, attendu) => {
    expect(fusionnerStructure(stockee)).toEqual({ ...STRUCTURE_DEFAUT, ...attendu });
  });
});

describe("country change", () => {
  it("sets code, currency and header text, losing an edited header", () => {
    const editee = { ...STRUCTURE_DEFAUT, mentionsDroite: "Texte à moi" };
    expect(appliquerPays(editee, "CD")).toMatchObject({
      paysCode: "CD",
      devise: "CDF",
      mentionsDroite: "République démocratique du Congo\nDevise : CDF (CDF)",
    });
    expect(appliquerPays(editee, "SN").mentionsDroite).toBe("Sénégal\nDevise : FCFA (XOF)");
  });
});

describe("structureDepuisAssistant", () => {
  it.each([
    [
      "step 2 never opened",
      {},
      { nomOrganisme: "Mon Entreprise", villeSignature: "Brazzaville", signataireFonction: "Le Directeur" },
    ],
    [
      "fields emptied",
      { villeSignature: " ", signataireFonction: "" },
      { villeSignature: "Brazzaville", signataireFonction: "Le Responsable" },
    ],
    [
      "fields trimmed",
      { nomOrganisme: " SCI Kintélé ", signataireNom: " J. Okemba " },
      { nomOrganisme: "SCI Kintélé", signataireNom: "J. Okemba" },
    ],
  ])("%s", (_cas, brouillon, attendu) => {
    const s = structureDepuisAssistant({ ...BROUILLON_INITIAL, ...brouillon });
    expect(s).toMatchObject({
      ...attendu,
      niveaux: [],
      signataireTitre: "",
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
    });
    expect(s.mentionsDroite).toBe("République du Congo\nDevise : FCFA (XAF)");
  });
});

describe("stored profile", () => {
  it("reads the defaults, then what was stored, with one chained journal entry per save", async () => {
    expect(await lireStructure()).toEqual(STRUCTURE_DEFAUT);
    const s = { ...STRUCTURE_DEFAUT, nomOrganisme: "Agence | Mpila" };
    await enregistrerStructure(s, "");
    await enregistrerStructure({ ...s, afficherLogo: true }, "gerant");
    expect(await lireStructure()).toEqual({ ...s, afficherLogo: true });
    const journal = await lireJournal();
    expect(journal.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ["proprietaire", "MAJ_PARAMETRES", "structure", "Agence | Mpila"],
      ["gerant", "MAJ_PARAMETRES", "structure", "Agence | Mpila"],
    ]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
  });
});
