import { IDBFactory } from "fake-indexeddb";
import { refuserPut } from "../core/outils-test";
import {
  catalogue,
  enregistrerFiche,
  fermerBase,
  genererExemples,
  journaliser,
  lireFiches,
  lireJournal,
  lireParametre,
  lireTombstones,
  ouvrirBase,
  STORE_COMPTES,
  supprimerFiches,
  verifierJournal,
} from "../core";
import { chiffrerSauvegarde, serialiserEnveloppe } from "./enveloppe";
import {
  construireChargeUtile,
  exporterSauvegarde,
  messageRestauration,
  restaurerSauvegarde,
} from "./sauvegarde";
import { STRUCTURE_DEFAUT } from "../core/structure";

const enregistres: { nom: string; type: string; texte: string }[] = [];
let refus: string | null = null;
vi.mock("../documents", async (original) => ({
  ...(await original<typeof import("../documents")>()),
  enregistrerFichierBlob: async (nom: string, type: string, blob: Blob) => {
    if (refus) return { ok: false, message: refus };
    enregistres.push({ nom, type, texte: await blob.text() });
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
    });
    expect((await lireJournal()).length).toBe(journalAvant);
    const fichier = enregistres[0].texte;

    await nouvelAppareil();
    await genererExemples("autre");
    const resultat = await restaurerSauvegarde(fichier, "phrase-longue", "autre");
    expect(messageRestauration(resultat)).toBe("Sauvegarde restaurée : 6 module(s), 18 fiche(s).");
    expect(await contenuModules()).toEqual(avant);
    expect(await lireParametre("structure")).toEqual(structure);
    expect((await lireJournal()).at(-1)).toMatchObject({
      utilisateur: "autre",
      action: "RESTAURATION_SAUVEGARDE",
      cible: "base_locale",
      details: "tables=6;lignes=18",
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
      "comptes",
      "parametres",
      "tombstones",
      "journal",
    ]);
    expect(charge).toMatchObject({
      application: "com.vantro.logivo",
      exporte_le: "1970-01-01T00:00:00.000Z",
      structure,
    });
  });
});

describe("a backup of the whole device", () => {
  const proprietaire = {
    id: "c1",
    identifiant: "proprio",
    role: "proprietaire",
    sel_hex: "0a0b",
    pin_hash_hex: "ff".repeat(32),
    actif: true,
    cree_le: "2026-01-01T00:00:00.000Z",
  };

  it("brings back accounts, settings, tombstones and the journal, whose chain goes on and verifies", async () => {
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, proprietaire);
    await db.put("parametres", { cle: "devise", valeur: "XAF" });
    await enregistrerFiche("biens_immobiliers", { id: "b1", designation_bien: "Villa" }, "proprio");
    await supprimerFiches("biens_immobiliers", ["b0"], "proprio");
    await journaliser("proprio", "MAJ_PARAMETRES", "structure", "nom");
    const journalAvant = await lireJournal();
    await exporterSauvegarde(structure, "phrase-longue", 5);
    const fichier = enregistres[0].texte;

    // A new computer: its own first steps, then the backup.
    await nouvelAppareil();
    await journaliser("nouveau", "INITIALISATION", "base_locale", "");
    await restaurerSauvegarde(fichier, "phrase-longue", "proprio");
    const db2 = await ouvrirBase();
    expect(await db2.getAll(STORE_COMPTES)).toEqual([proprietaire]);
    expect(await lireParametre("devise")).toBe("XAF");
    expect(await lireParametre("structure")).toEqual(structure);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(["b0"]);
    const journal = await lireJournal();
    expect(journal.slice(0, -1)).toEqual(journalAvant);
    expect(journal.at(-1)).toMatchObject({
      action: "RESTAURATION_SAUVEGARDE",
      hash_precedent: journalAvant.at(-1)?.hash_courant,
    });
    expect(await verifierJournal()).toEqual({ intact: true, total: journalAvant.length + 1 });
  });

  it.each<[string, (charge: Record<string, unknown>) => void, string]>([
    [
      "a record holding an object",
      (c) => ((c.locations_loyers as unknown[])[0] = { id: "l1", locataire_nom: { toString: 0 } }),
      "« Nom locataire » contient une valeur composée",
    ],
    [
      "an altered journal",
      (c) => ((c.journal as { details: string }[])[0].details = "autre"),
      "la chaîne du journal d'audit de la sauvegarde est rompue",
    ],
    [
      "an account holding a list",
      (c) => ((c.comptes as unknown[])[0] = { ...proprietaire, role: ["proprietaire"] }),
      "comptes : le champ « role » contient une valeur composée",
    ],
  ])("%s is refused and changes nothing", async (_cas, alterer, attendu) => {
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, proprietaire);
    await enregistrerFiche("locations_loyers", { id: "l1", locataire_nom: "Awa" }, "proprio");
    const charge = await construireChargeUtile(structure, 0);
    alterer(charge);
    const fichier = serialiserEnveloppe(await chiffrerSauvegarde(charge, "phrase-longue", 1000));
    const journal = await lireJournal();
    await expect(restaurerSauvegarde(fichier, "phrase-longue", "p")).rejects.toThrow(attendu);
    expect(await lireJournal()).toEqual(journal);
    expect(await lireFiches("locations_loyers")).toMatchObject([{ id: "l1", locataire_nom: "Awa" }]);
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
    // An older backup, without accounts or journal: those of this device stay, the chain goes on.
    expect((await lireJournal()).map((e) => e.action)).toEqual([
      "GENERATION_EXEMPLES",
      "RESTAURATION_SAUVEGARDE",
    ]);
    expect((await lireJournal()).at(-1)?.utilisateur).toBe("proprietaire");
    expect((await verifierJournal()).intact).toBe(true);
  });

  it.each<[string, (store: IDBObjectStore, valeur: unknown) => IDBRequest]>([
    [
      "refused on the spot",
      () => {
        throw new DOMException("Écriture refusée", "DataError");
      },
    ],
    // Answered with an error once the earlier requests of its lot are done: "x" is already stored.
    ["refused later", (store, valeur) => store.add({ ...(valeur as object), id: "x" })],
  ])("a record %s half-way through the restore changes nothing", async (_cas, refuser) => {
    await genererExemples("proprietaire");
    const [m1, m2] = catalogue;
    const fichier = serialiserEnveloppe(
      await chiffrerSauvegarde(
        {
          [m1.table]: [{ id: "a" }],
          [m2.table]: [
            { id: "x" },
            ...Array.from({ length: 700 }, (_, i) => ({ id: `y${i}` })),
            { id: "boum" },
          ],
        },
        "phrase-longue",
        1000,
      ),
    );
    const avant = await contenuModules();
    const journal = await lireJournal();
    refuserPut("boum", refuser);
    try {
      await expect(restaurerSauvegarde(fichier, "phrase-longue", "p")).rejects.toThrow();
    } finally {
      vi.restoreAllMocks();
    }
    expect(await contenuModules()).toEqual(avant);
    expect(await lireJournal()).toEqual(journal);
  });

  it("restores a backup made before the leases' module and keeps the leases held here", async () => {
    await genererExemples("proprietaire");
    const cinq = catalogue.slice(0, 5);
    const fichier = serialiserEnveloppe(
      await chiffrerSauvegarde(
        Object.fromEntries(cinq.map((m) => [m.table, [{ id: `${m.id}-seul` }]])),
        "phrase-longue",
        1000,
      ),
    );
    expect(await restaurerSauvegarde(fichier, "phrase-longue", "")).toEqual({ tables: 5, lignes: 5 });
    for (const m of cinq) expect((await lireFiches(m.table)).map((f) => f.id)).toEqual([`${m.id}-seul`]);
    expect(await lireFiches("baux_locataires")).toHaveLength(3);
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
