import { IDBObjectStore } from "fake-indexeddb";
import { ouvrirBase, STORE_JOURNAL, STORE_META } from "./base";
import {
  enregistrerFiche,
  fusionnerTombstones,
  lireFiches,
  lireTombstones,
  PREFIXE_TOMBSTONE_ARCHIVEE,
  PREFIXE_TOMBSTONE_LISTEE,
} from "./fiches";
import { lireJournal, verifierJournal } from "./journal";
import { enregistrerFichesLot } from "./lot";
import { baseNeuve } from "./outils-test";
import type { Fiche } from "./types";

const TABLE = "locations_loyers";
const quittance = (n: number, autres: Record<string, unknown> = {}) => ({
  reference_loyer: `LOC-2026-${String(n).padStart(4, "0")}`,
  locataire_nom: `Locataire ${n}`,
  quantite: 1,
  prix_unitaire: 100000,
  montant_verse: 0,
  ...autres,
});

/** Everything a batch may touch, to compare before and after a failed one. */
async function etat() {
  const db = await ouvrirBase();
  return {
    fiches: await db.getAll(TABLE),
    journal: await db.getAll(STORE_JOURNAL),
    meta: await db.getAll(STORE_META),
  };
}

beforeEach(baseNeuve);
afterEach(() => vi.restoreAllMocks());

describe("enregistrement par lot", () => {
  it("stocke et journalise comme des enregistrements un par un, dans une chaîne intacte", async () => {
    const existante = await enregistrerFiche(TABLE, { id: "q-1", ...quittance(1) }, "proprio");
    await fusionnerTombstones([
      { table: TABLE, id: "q-revenue", deleted_at: "2026-01-01T00:00:00.000Z", deleted_by: "awa" },
      { table: "biens_immobiliers", id: "q-2", deleted_at: "2026-01-01T00:00:00.000Z", deleted_by: "awa" },
    ]);
    // q-2's deletion was archived; q-revenue's was archived, then it was deleted again and listed.
    for (const id of ["q-2", "q-revenue"])
      await (
        await ouvrirBase()
      ).put(STORE_META, { cle: `${PREFIXE_TOMBSTONE_ARCHIVEE}${TABLE}|${id}`, valeur: "x" });

    const fiches = await enregistrerFichesLot(
      TABLE,
      [
        // Sent again with the same operation: the first save stands.
        { id: "q-1", op_uuid: existante.op_uuid, montant_verse: 1 },
        { id: "q-1", montant_verse: 40000 },
        { id: "q-2", ...quittance(2) },
        { id: "q-revenue", ...quittance(3) },
        { id: "q-2", montant_verse: 100000 },
      ],
      "proprio",
      {
        journal: [
          { utilisateur: "proprio", action: "REGLEMENT_AVANCE", cible: `${TABLE}:q-2`, details: "x" },
        ],
      },
    );

    expect(fiches.map((f) => [f.id, f.version_enregistrement])).toEqual([
      ["q-1", 1],
      ["q-1", 2],
      ["q-2", 1],
      ["q-revenue", 1],
      ["q-2", 2],
    ]);
    const stockees = new Map((await lireFiches(TABLE)).map((f) => [f.id, f]));
    expect(stockees.get("q-1")).toMatchObject({ montant_verse: 40000, version_enregistrement: 2 });
    expect(stockees.get("q-2")).toMatchObject({
      montant_verse: 100000,
      version_enregistrement: 2,
      reste_a_payer: 0,
    });
    expect(stockees.get("q-1")?.cree_le).toBe(existante.cree_le);

    const journal = await lireJournal();
    expect(journal.map((e) => [e.action, e.cible, e.details])).toEqual([
      ["CREATION", `${TABLE}:q-1`, "version=1"],
      ["MODIFICATION", `${TABLE}:q-1`, "version=2"],
      ["CREATION", `${TABLE}:q-2`, "version=1"],
      ["CREATION", `${TABLE}:q-revenue`, "version=1"],
      ["MODIFICATION", `${TABLE}:q-2`, "version=2"],
      ["REGLEMENT_AVANCE", `${TABLE}:q-2`, "x"],
    ]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 6 });

    // Saved again, a record is no longer deleted; a deletion of another store is left alone.
    expect((await lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual(["biens_immobiliers|q-2"]);
    // The rows a single save looks up follow the list.
    const plage = IDBKeyRange.bound(PREFIXE_TOMBSTONE_LISTEE, `${PREFIXE_TOMBSTONE_LISTEE}\uffff`);
    expect(await (await ouvrirBase()).getAllKeys(STORE_META, plage)).toEqual([
      `${PREFIXE_TOMBSTONE_LISTEE}biens_immobiliers|q-2`,
    ]);
    // Saved again, neither stays deleted in the archive.
    const archivees = IDBKeyRange.bound(PREFIXE_TOMBSTONE_ARCHIVEE, `${PREFIXE_TOMBSTONE_ARCHIVEE}\uffff`);
    expect(await (await ouvrirBase()).getAllKeys(STORE_META, archivees)).toEqual([]);
  });

  it("en formation, marque les fiches et n'écrit ni journal ni suppression", async () => {
    await fusionnerTombstones([
      { table: TABLE, id: "f-1", deleted_at: "2026-01-01T00:00:00.000Z", deleted_by: "a" },
    ]);
    const fiches = await enregistrerFichesLot(TABLE, [{ id: "f-1", ...quittance(1) }, quittance(2)], "awa", {
      formation: true,
      journal: [{ utilisateur: "awa", action: "REGLEMENT_AVANCE", cible: "x", details: "y" }],
    });
    expect(fiches.every((f) => f.est_formation === true)).toBe(true);
    expect(await lireJournal()).toEqual([]);
    expect(await lireTombstones()).toHaveLength(1);
  });

  it.each([
    [
      "journalisé",
      false,
      [
        ["awa", "CREATION"],
        ["proprio", "MODIFICATION"],
      ],
    ],
    ["de formation, sans journal", true, [["proprio", "MODIFICATION"]]],
  ])("suit un enregistrement %s venu entre sa lecture et son écriture", async (_cas, formation, attendu) => {
    const db = await ouvrirBase();
    const transaction = db.transaction.bind(db);
    let autre: Promise<Fiche> | undefined;
    // Right when the batch opens its first read, another save starts: it commits before the batch writes.
    vi.spyOn(db, "transaction").mockImplementation(((stores: string[], mode?: IDBTransactionMode) => {
      const tx = transaction(stores, mode);
      // Wrapped twice through the spy, a transaction gets a second `done`: the one the code awaits.
      tx.done.catch(() => undefined);
      if (mode === "readonly" && !autre)
        autre = enregistrerFiche(TABLE, { id: "q-1", ...quittance(1) }, "awa", formation);
      return tx;
    }) as typeof db.transaction);
    const [fiche] = await enregistrerFichesLot(TABLE, [{ id: "q-1", montant_verse: 1000 }], "proprio");
    await autre;
    expect(fiche).toMatchObject({
      version_enregistrement: 2,
      locataire_nom: "Locataire 1",
      montant_verse: 1000,
    });
    expect(await lireFiches(TABLE)).toEqual([fiche]);
    expect((await lireJournal()).map((e) => [e.utilisateur, e.action])).toEqual(attendu);
    expect(await verifierJournal()).toEqual({ intact: true, total: attendu.length });
  });

  it.each([
    ["une fiche refusée sur-le-champ", "fiche", 3],
    ["une entrée du journal refusée par la base", "journal", 4],
  ])(
    "%s au milieu du lot : rien du lot n'est écrit, la chaîne reste intacte",
    async (_libelle, cas, rang) => {
      await enregistrerFichesLot(TABLE, [quittance(100), quittance(101)], "proprio");
      await fusionnerTombstones([
        { table: TABLE, id: "q-3", deleted_at: "2026-01-01T00:00:00.000Z", deleted_by: "a" },
      ]);
      const avant = await etat();
      const [premiere] = await lireJournal();
      const original = { put: IDBObjectStore.prototype.put, add: IDBObjectStore.prototype.add };
      let appels = 0;
      for (const m of ["put", "add"] as const)
        vi.spyOn(IDBObjectStore.prototype, m).mockImplementation(function (
          this: IDBObjectStore,
          valeur: unknown,
          cle?: IDBValidKey,
        ) {
          if (this.name === (cas === "fiche" ? TABLE : STORE_JOURNAL) && ++appels === rang) {
            if (cas === "fiche") throw new DOMException("Écriture refusée", "DataError");
            // An id already in the journal: the base refuses the add once the others are requested.
            return original.add.call(this, { ...(valeur as object), id: premiere.id }, cle);
          }
          return original[m].call(this, valeur, cle);
        });

      const lot = Array.from({ length: 8 }, (_, i) => ({ id: `q-${i}`, ...quittance(i) }));
      await expect(enregistrerFichesLot(TABLE, lot, "proprio")).rejects.toThrow();
      vi.restoreAllMocks();

      expect(await etat()).toEqual(avant);
      expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
      // The chain goes on from where it stood.
      await enregistrerFichesLot(TABLE, lot.slice(0, 2), "proprio");
      expect(await verifierJournal()).toEqual({ intact: true, total: 4 });
    },
  );

  it("retrouve les fiches déjà stockées parmi beaucoup de nouvelles", async () => {
    const id = (n: number) => `q-${String(n).padStart(2, "0")}`;
    await enregistrerFichesLot(
      TABLE,
      [5, 17, 33].map((n) => ({ id: id(n), ...quittance(n) })),
      "p",
    );
    const lot = Array.from({ length: 40 }, (_, n) => ({ id: id(n), montant_verse: n }));
    const fiches = await enregistrerFichesLot(TABLE, lot, "p");
    expect(fiches.filter((f) => f.version_enregistrement === 2).map((f) => f.id)).toEqual([
      "q-05",
      "q-17",
      "q-33",
    ]);
    expect(fiches[17]).toMatchObject({ locataire_nom: "Locataire 17", montant_verse: 17 });
    expect(await verifierJournal()).toEqual({ intact: true, total: 43 });
  });

  it("refuse le lot entier pour une fiche invalide, avant toute écriture", async () => {
    await expect(
      enregistrerFichesLot(TABLE, [quittance(1), { ...quittance(2), quantite: { x: 1 } }], "proprio"),
    ).rejects.toThrow();
    await expect(enregistrerFichesLot("inconnue", [quittance(1)], "proprio")).rejects.toThrow(
      "Module inconnu : « inconnue ».",
    );
    expect(await lireFiches(TABLE)).toEqual([]);
    expect(await lireJournal()).toEqual([]);
  });

  it("la vérification situe une entrée altérée dans un journal écrit par lots", async () => {
    for (let i = 0; i < 3; i++)
      await enregistrerFichesLot(TABLE, [quittance(3 * i), quittance(3 * i + 1), quittance(3 * i + 2)], "p");
    const journal = await lireJournal();
    expect(await verifierJournal()).toEqual({ intact: true, total: 9 });
    const alteree = { ...journal[4], details: "version=9" };
    await (await ouvrirBase()).put(STORE_JOURNAL, alteree);
    expect(await verifierJournal()).toEqual({ intact: false, total: 9, anomalieIndex: 4 });
  });
});
