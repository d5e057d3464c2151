import { IDBFactory } from "fake-indexeddb";
import { catalogue, fermerBase, genererExemples, lireFiches, lireJournal, lireParametre } from "../core";
import { chiffrerSauvegarde, serialiserEnveloppe } from "./enveloppe";
import {
  construireChargeUtile,
  exporterSauvegarde,
  messageRestauration,
  restaurerSauvegarde,
} from "./sauvegarde";
import { STRUCTURE_DEFAUT } from "../core/structure";

const enregistres: { nom: string; type: string; base64: string; ouvrir: boolean }[] = [];
let refus: string | null = null;
vi.mock("../documents", async (original) => ({
  ...(await original<typeof import("../documents")>()),
  enregistrerFichier: async (nom: string, type: string, base64: string, ouvrir: boolean) => {
    if (refus) return { ok: false, message: refus };
    enregistres.push({ nom, type, base64, ouvrir });
    return { ok: true, chemin: `/docs/${nom}`, message: `Fichier enregistré dans : /docs/${nom}` };
  },
}));

async function nouvelAppareil() {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
}
async function contenuModules() {
  return Object.fromEntries(
    await Promise.all(catalogue.map(async (m) => [m.table, await lireFiches(m.table)])),
  );
}
const structure = { ...STRUCTURE_DEFAUT, nomOrganisme: "SCI Océan" };

beforeEach(async () => {
  enregistres.length = 0;
  refus = null;
  await nouvelAppareil();
});

describe("export then restore on another device", () => {
  it("gives back the same records and profile, journals the restore and nothing at export", async () => {
    await genererExemples("proprietaire");
    const avant = await contenuModules();
    const journalAvant = (await lireJournal()).length;

    const ms = 1765612800123;
    const r = await exporterSauvegarde(structure, "phrase-longue", ms);
    expect(r).toEqual({
      ok: true,
      message:
        "Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /docs/klv-sauvegarde-1765612800123.vantro.json",
    });
    expect(enregistres).toHaveLength(1);
    expect(enregistres[0]).toMatchObject({
      nom: "klv-sauvegarde-1765612800123.vantro.json",
      type: "application/json",
      ouvrir: false,
    });
    expect((await lireJournal()).length).toBe(journalAvant);
    const fichier = Buffer.from(enregistres[0].base64, "base64").toString("utf8");

    await nouvelAppareil();
    await genererExemples("autre");
    const resultat = await restaurerSauvegarde(fichier, "phrase-longue", "autre");
    expect(messageRestauration(resultat)).toBe("Sauvegarde restaurée : 5 module(s), 15 fiche(s).");
    expect(await contenuModules()).toEqual(avant);
    expect(await lireParametre("structure")).toEqual(structure);
    expect((await lireJournal()).at(-1)).toMatchObject({
      utilisateur: "autre",
      action: "RESTAURATION_SAUVEGARDE",
      cible: "base_locale",
      details: "tables=5;lignes=15",
    });
  });

  it("reports a refused save with the saving operation's message only", async () => {
    refus = "Échec d'enregistrement Linux : disque plein";
    expect(await exporterSauvegarde(structure, "phrase-longue")).toEqual({ ok: false, message: refus });
  });

  it("puts the exact payload in the file: catalogue stores in order, with their records", async () => {
    await genererExemples("proprietaire");
    const charge = await construireChargeUtile(structure, 0);
    expect(Object.keys(charge)).toEqual([
      "application",
      "exporte_le",
      "structure",
      ...catalogue.map((m) => m.table),
    ]);
    expect(charge).toMatchObject({
      application: "com.vantro.logivo",
      exporte_le: "1970-01-01T00:00:00.000Z",
      structure,
    });
  });
});

describe("restore", () => {
  it("replaces only the stores the file names; an empty list empties its store", async () => {
    await genererExemples("proprietaire");
    const [m1, m2] = catalogue;
    const fichier = serialiserEnveloppe(
      await chiffrerSauvegarde(
        { [m1.table]: [{ id: "seul", version_enregistrement: 4 }], [m2.table]: [] },
        "phrase-longue",
        1000,
      ),
    );
    const r = await restaurerSauvegarde(fichier, "phrase-longue", "");
    expect(r).toEqual({ tables: 2, lignes: 1 });
    expect(await lireFiches(m1.table)).toEqual([{ id: "seul", version_enregistrement: 4 }]);
    expect(await lireFiches(m2.table)).toEqual([]);
    expect(await lireFiches(catalogue[2].table)).toHaveLength(3);
    expect((await lireJournal()).at(-1)?.utilisateur).toBe("proprietaire");
  });

  it.each<[string, (fichier: string) => string, string?]>([
    ["a pass phrase one character off", (f) => f, "phrase-longuE"],
    [
      "a changed ciphertext byte",
      (f) => f.replace(/"donnees": \[\n {4}(\d+)/, (_t, o) => `"donnees": [\n    ${(Number(o) + 1) % 256}`),
    ],
    ["text that is not JSON", () => "pas du JSON"],
    ["JSON without the lists", () => '{"version":1}'],
  ])("%s changes nothing", async (_cas, alterer, phrase = "phrase-longue") => {
    await genererExemples("proprietaire");
    const fichier = serialiserEnveloppe(
      await chiffrerSauvegarde({ [catalogue[0].table]: [] }, "phrase-longue", 1000),
    );
    const avant = await contenuModules();
    const journal = await lireJournal();
    await expect(restaurerSauvegarde(alterer(fichier), phrase, "p")).rejects.toThrow();
    expect(await contenuModules()).toEqual(avant);
    expect(await lireJournal()).toEqual(journal);
  });
});
