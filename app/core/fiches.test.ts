import {
  fermerBase,
  NOM_BASE,
  lireParametre,
  ouvrirBase,
  STORE_JOURNAL,
  STORE_META,
  VERSION_BASE,
} from "./base";
import { catalogue, moduleParTable } from "./catalogue";
import {
  appliquerDonneesRestaurees,
  appliquerTombstonesRecues,
  CLE_TOMBSTONES,
  effacerExemples,
  PREFIXE_TOMBSTONE_ARCHIVEE,
  PREFIXE_TOMBSTONE_LISTEE,
  enregistrerFiche,
  fusionnerTombstones,
  genererExemples,
  lireFiches,
  lireTombstones,
  MAX_TOMBSTONES,
  supprimerFiches,
} from "./fiches";
import { chainerEntrees, lireJournal, verifierJournal } from "./journal";
import { baseNeuve } from "./outils-test";
import { IDBFactory } from "fake-indexeddb";
import { openDB } from "idb";
import type { Tombstone } from "./types";
import { nouvelUuid } from "./uuid";

vi.mock("./uuid", async (reel: () => Promise<typeof import("./uuid")>) => {
  const { nouvelUuid } = await reel();
  return { nouvelUuid: vi.fn(nouvelUuid) };
});

const BIENS = "biens_immobiliers";
const LOYERS = "locations_loyers";

/** The "table|id" of every row kept beside the tombstone list, sorted. */
async function lignesListees(): Promise<string[]> {
  const plage = IDBKeyRange.bound(PREFIXE_TOMBSTONE_LISTEE, `${PREFIXE_TOMBSTONE_LISTEE}\uffff`);
  const cles = await (await ouvrirBase()).getAllKeys(STORE_META, plage);
  return cles.map((c) => String(c).slice(PREFIXE_TOMBSTONE_LISTEE.length)).sort();
}

/** The rows match the list exactly: what a save looks up by key is what the list holds. */
async function lignesEnPhase(): Promise<void> {
  const liste = (await lireTombstones()).filter((t) => t !== null && typeof t === "object");
  expect(await lignesListees()).toEqual([...new Set(liste.map((t) => `${t.table}|${t.id}`))].sort());
}

const actions = async () => (await lireJournal()).map((e) => `${e.action} ${e.cible} ${e.details}`);

function tombstone(id: string, table = BIENS): Tombstone {
  return { table, id, deleted_at: "2026-01-01T00:00:00.000Z", deleted_by: "autre_appareil" };
}

/** Makes the next journal entry reuse an existing id, so its add fails inside the transaction. */
async function forcerEchecDuProchainJournal(): Promise<void> {
  const [derniere] = (await lireJournal()).slice(-1);
  vi.mocked(nouvelUuid).mockReturnValueOnce(derniere.id);
}

/** Everything the database holds, to compare before and after a failed operation. */
async function etatComplet() {
  const db = await ouvrirBase();
  const etat: Record<string, unknown[]> = {};
  for (const store of db.objectStoreNames) etat[store] = await db.getAll(store);
  return etat;
}

beforeEach(baseNeuve);
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("base", () => {
  it("a le nom, la version, les magasins, les clés et les index convenus", async () => {
    const db = await ouvrirBase();
    expect([NOM_BASE, VERSION_BASE, db.name, db.version]).toEqual([
      "vantro_com_vantro_logivo",
      4,
      "vantro_com_vantro_logivo",
      4,
    ]);
    const tx = db.transaction(db.objectStoreNames);
    const decrire = (nom: string) => {
      const s = tx.objectStore(nom);
      return [s.keyPath, [...s.indexNames].sort()];
    };
    expect(decrire("comptes")).toEqual(["id", ["actif", "identifiant", "role"]]);
    expect(decrire("parametres")).toEqual(["cle", []]);
    expect(decrire("journal")).toEqual(["id", ["action", "cible", "horodatage"]]);
    expect(decrire("meta")).toEqual(["cle", []]);
    expect(decrire("formation")).toEqual(["id", ["apprenant_id", "etat", "module_id"]]);
    expect(decrire("pieces_jointes")).toEqual(["id", ["cible"]]);
    expect(decrire("pieces_jointes_contenus")).toEqual(["id", []]);
    const fixes = ["cree_le", "est_exemple", "est_formation"];
    expect(catalogue.map((m) => decrire(m.table))).toEqual(
      [
        ["code_bien", "designation_bien", "type_bien", "date_acquisition"],
        ["reference_loyer", "date_echeance", "code_bien", "locataire_nom"],
        ["reference_travaux", "date_intervention", "code_bien", "corps_etat"],
        ["reference_taxe", "date_limite", "code_bien", "type_obligation"],
        ["reference_mvt", "date_mvt", "code_bien", "type_mouvement"],
        ["numero_bail", "locataire_nom", "code_bien", "lot"],
      ].map((colonnes) => ["id", [...fixes, ...colonnes].sort()]),
    );
    expect(db.objectStoreNames).toHaveLength(13);
  });

  it("ouvre une base de la version 1 sans rien perdre et lui ajoute les baux et les pièces jointes", async () => {
    await fermerBase();
    await new Promise<void>((fini, echec) => {
      const suppression = indexedDB.deleteDatabase(NOM_BASE);
      suppression.onsuccess = () => fini();
      suppression.onerror = () => echec(suppression.error);
    });
    // The base as the first version left it: five module stores, one property in it.
    await new Promise<void>((fini, echec) => {
      const r = indexedDB.open(NOM_BASE, 1);
      r.onupgradeneeded = () => {
        for (const nom of ["comptes", "parametres", "journal", "meta", "formation"])
          r.result.createObjectStore(nom, { keyPath: nom === "parametres" || nom === "meta" ? "cle" : "id" });
        for (const m of catalogue.slice(0, 5)) r.result.createObjectStore(m.table, { keyPath: "id" });
      };
      r.onsuccess = () => {
        const tx = r.result.transaction(BIENS, "readwrite");
        tx.objectStore(BIENS).put({ id: "b1", code_bien: "BIE-1" });
        tx.oncomplete = () => {
          r.result.close();
          fini();
        };
      };
      r.onerror = () => echec(r.error);
    });
    expect((await lireFiches(BIENS)).map((f) => f.id)).toEqual(["b1"]);
    expect(await lireFiches("baux_locataires")).toEqual([]);
    const db = await ouvrirBase();
    expect([db.version, db.objectStoreNames.contains("pieces_jointes")]).toEqual([4, true]);
  });

  it("ouvre une base de la version 3 et donne à chaque tombstone de sa liste une ligne cherchée par clé", async () => {
    await fermerBase();
    globalThis.indexedDB = new IDBFactory();
    // The base as version 3 left it, reduced to what matters here: the list in `meta`, two of its
    // tombstones in the properties' store, the third one an entry that is no tombstone.
    const liste = [tombstone("b1"), tombstone("b2"), "abîmé", tombstone("b1", LOYERS)];
    const v3 = await openDB(NOM_BASE, 3, {
      upgrade: (db) => void db.createObjectStore(STORE_META, { keyPath: "cle" }),
    });
    await v3.put(STORE_META, { cle: CLE_TOMBSTONES, valeur: liste });
    v3.close();

    expect(await lireTombstones()).toEqual(liste);
    expect(await lignesListees()).toEqual([`${BIENS}|b1`, `${BIENS}|b2`, `${LOYERS}|b1`].sort());
    // Saved again, a listed record leaves the list by its row; an unlisted one leaves the list alone.
    await enregistrerFiche(BIENS, { id: "b1" }, "proprietaire");
    await enregistrerFiche(BIENS, { id: "b3" }, "proprietaire");
    expect(await lireTombstones()).toEqual([tombstone("b2"), "abîmé", tombstone("b1", LOYERS)]);
    expect(await lignesListees()).toEqual([`${BIENS}|b2`, `${LOYERS}|b1`].sort());
  });

  it("rapporte en français une base qui ne s'ouvre pas, puis s'ouvre à l'essai suivant", async () => {
    await fermerBase();
    const vraie = globalThis.indexedDB;
    globalThis.indexedDB = {
      open: () => {
        throw new DOMException("stockage désactivé", "InvalidStateError");
      },
    } as unknown as IDBFactory;
    await expect(lireFiches(BIENS)).rejects.toThrow(
      "Base de données locale inaccessible : stockage désactivé",
    );
    globalThis.indexedDB = vraie;
    expect(await lireFiches(BIENS)).toEqual([]);
  });
});

describe("enregistrerFiche", () => {
  it("versionne chaque écriture, garde cree_le et journalise création puis modification", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-11-05T08:30:00.000Z"));
    const v1 = await enregistrerFiche(
      BIENS,
      { code_bien: "B1", quantite_stock: 2, prix_unitaire: 1000 },
      "proprietaire",
    );
    expect(v1).toMatchObject({
      version_enregistrement: 1,
      cree_le: "2026-11-05T08:30:00.000Z",
      modifie_le: "2026-11-05T08:30:00.000Z",
      est_exemple: false,
      est_formation: false,
      valeur_stock: 2000,
    });
    expect(v1.id).toMatch(/^[0-9a-f-]{36}$/);

    vi.setSystemTime(new Date("2026-11-06T10:00:00.000Z"));
    const v2 = await enregistrerFiche(
      BIENS,
      { id: v1.id, quantite_stock: 3, version_enregistrement: 7, cree_le: "1999-01-01T00:00:00.000Z" },
      "gestion1",
    );
    expect(v2).toMatchObject({
      id: v1.id,
      code_bien: "B1",
      version_enregistrement: 2,
      cree_le: "2026-11-05T08:30:00.000Z",
      modifie_le: "2026-11-06T10:00:00.000Z",
      valeur_stock: 3000,
    });
    expect(v2.op_uuid).not.toBe(v1.op_uuid);
    const v3 = await enregistrerFiche(BIENS, { ...v2, op_uuid: "", version_enregistrement: 7 }, "gestion1");
    expect(v3.version_enregistrement).toBe(3);
    expect(await lireFiches(BIENS)).toEqual([v3]);
    expect(await actions()).toEqual([
      `CREATION ${BIENS}:${v1.id} version=1`,
      `MODIFICATION ${BIENS}:${v1.id} version=2`,
      `MODIFICATION ${BIENS}:${v1.id} version=3`,
    ]);
    const journal = await lireJournal();
    expect(journal.map((e) => e.utilisateur)).toEqual(["proprietaire", "gestion1", "gestion1"]);
  });

  it("n'écrit qu'une fois une même opération (op_uuid) et rend le premier résultat", async () => {
    const valeurs = { id: "f1", op_uuid: "op-42", reference_loyer: "Q1", quantite: 1, prix_unitaire: 5 };
    const premier = await enregistrerFiche(LOYERS, valeurs, "collab_wifi");
    const second = await enregistrerFiche(LOYERS, { ...valeurs, reference_loyer: "Q2" }, "collab_wifi");
    expect(second).toEqual(premier);
    expect((await lireFiches(LOYERS))[0]).toMatchObject({ reference_loyer: "Q1", version_enregistrement: 1 });
    expect(await actions()).toEqual([`CREATION ${LOYERS}:f1 version=1`]);
  });

  // A new record's save writes without reading first, chaining on the head this page last wrote: whatever
  // moved the head meanwhile, the entry must still follow the real one and the record be written once.
  const autre = { utilisateur: "autre", action: "MAJ_PARAMETRES", cible: "structure", details: "x" };
  it.each<[string, () => Promise<unknown>]>([
    [
      "une entrée écrite par un autre onglet",
      async () => {
        const [derniere] = (await lireJournal()).slice(-1);
        await (await ouvrirBase()).add(STORE_JOURNAL, chainerEntrees(derniere, [autre])[0]);
      },
    ],
    [
      "un journal remplacé par une restauration plus ancienne",
      async () => {
        const db = await ouvrirBase();
        await db.clear(STORE_JOURNAL);
        for (const e of chainerEntrees(undefined, [autre, autre], "2020-01-01T00:00:00.000Z"))
          await db.add(STORE_JOURNAL, e);
      },
    ],
    [
      "une création annulée par l'échec de son journal",
      async () => {
        const [derniere] = (await lireJournal()).slice(-1);
        // Record id, op_uuid, then the entry's id: an id the journal already holds.
        vi.mocked(nouvelUuid)
          .mockReturnValueOnce("annulee")
          .mockReturnValueOnce("op-annulee")
          .mockReturnValueOnce(derniere.id);
        await expect(enregistrerFiche(BIENS, { code_bien: "X" }, "proprietaire")).rejects.toThrow();
        expect(await lireFiches(BIENS)).toHaveLength(1);
      },
    ],
    [
      "des créations lancées ensemble",
      () =>
        Promise.all(
          Array.from({ length: 6 }, (_, i) => enregistrerFiche(BIENS, { code_bien: `E${i}` }, "awa")),
        ),
    ],
  ])("enchaîne une fiche nouvelle à la vraie tête du journal après %s", async (_cas, entreDeux) => {
    await enregistrerFiche(BIENS, { code_bien: "B1" }, "proprietaire");
    await entreDeux();
    const total = (await lireJournal()).length + 1;
    const f = await enregistrerFiche(BIENS, { code_bien: "B2" }, "proprietaire");
    expect(await verifierJournal()).toEqual({ intact: true, total });
    expect((await lireJournal()).at(-1)?.cible).toBe(`${BIENS}:${f.id}`);
    expect((await lireFiches(BIENS)).filter((x) => x.code_bien === "B2")).toEqual([f]);
  });

  it("recalcule les champs calculés à l'enregistrement, sans jamais de valeur négative", async () => {
    const f = await enregistrerFiche(
      LOYERS,
      { quantite: 1, prix_unitaire: 110000, montant_verse: 200000, montant_total: 5, reste_a_payer: -90000 },
      "proprietaire",
    );
    expect(f).toMatchObject({ montant_total: 110000, reste_a_payer: 0 });
  });

  it("en formation : est_formation vrai sans journal, puis faux et journalisé en usage réel", async () => {
    const f = await enregistrerFiche(BIENS, { id: "fo1", code_bien: "F" }, "apprenant", true);
    expect(f.est_formation).toBe(true);
    expect(await lireJournal()).toEqual([]);
    const reel = await enregistrerFiche(BIENS, { id: "fo1" }, "proprietaire");
    expect(reel).toMatchObject({ est_formation: false, version_enregistrement: 2 });
    expect(await actions()).toEqual([`MODIFICATION ${BIENS}:fo1 version=2`]);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    [
      "un magasin hors module",
      () => enregistrerFiche("comptes", { id: "x" }, "p"),
      "Module inconnu : « comptes ».",
    ],
    ["des valeurs absentes", () => enregistrerFiche(BIENS, null as never, "p"), "Fiche invalide"],
    ["une liste d'ids absente", () => supprimerFiches(BIENS, "b1" as never, "p"), "Suppression impossible"],
    ["une suppression hors module", () => supprimerFiches("meta", ["x"], "p"), "Module inconnu : « meta »."],
  ])("refuse %s avec un message clair, sans rien écrire", async (_cas, operation, message) => {
    await expect(operation()).rejects.toThrow(message);
    expect(await lireJournal()).toEqual([]);
    expect(await lireTombstones()).toEqual([]);
  });

  it("n'écrit rien quand une valeur ne peut pas être stockée", async () => {
    await enregistrerFiche(BIENS, { id: "b1", code_bien: "B1" }, "proprietaire");
    const avant = await etatComplet();
    await expect(
      enregistrerFiche(BIENS, { id: "b1", code_bien: () => "?" }, "proprietaire"),
    ).rejects.toThrow();
    expect(await etatComplet()).toEqual(avant);
  });

  it("annule la fiche et le retrait du tombstone quand l'écriture du journal échoue", async () => {
    await enregistrerFiche(BIENS, { id: "b1", code_bien: "B1" }, "proprietaire");
    await supprimerFiches(BIENS, ["b1"], "proprietaire");
    const avant = await etatComplet();
    await forcerEchecDuProchainJournal();
    // id and op_uuid given: the journal entry's id is the only one drawn.
    await expect(
      enregistrerFiche(BIENS, { id: "b1", op_uuid: "op-b1", code_bien: "B1bis" }, "proprietaire"),
    ).rejects.toThrow();
    expect(await etatComplet()).toEqual(avant);
    expect(await lireTombstones()).toHaveLength(1);
  });
});

describe("supprimerFiches et tombstones", () => {
  it("marque chaque id donné, existant ou non, et journalise leur nombre", async () => {
    await enregistrerFiche(BIENS, { id: "b1" }, "proprietaire");
    expect(await supprimerFiches(BIENS, ["b1", "inconnu"], "gestion1")).toBe(2);
    expect(await lireFiches(BIENS)).toEqual([]);
    expect((await lireTombstones()).map((t) => [t.table, t.id, t.deleted_by])).toEqual([
      [BIENS, "b1", "gestion1"],
      [BIENS, "inconnu", "gestion1"],
    ]);
    expect((await actions()).at(-1)).toBe(`SUPPRESSION_GROUPEE ${BIENS} nb=2`);
  });

  it("ne fait rien pour une liste vide", async () => {
    expect(await supprimerFiches(BIENS, [], "proprietaire")).toBe(0);
    expect(await lireJournal()).toEqual([]);
    expect(await lireTombstones()).toEqual([]);
  });

  it("retire le tombstone d'une fiche enregistrée de nouveau, sauf en formation", async () => {
    await supprimerFiches(BIENS, ["b1", "b2"], "proprietaire");
    await enregistrerFiche(BIENS, { id: "b2" }, "proprietaire", true);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(["b1", "b2"]);
    await enregistrerFiche(BIENS, { id: "b1" }, "proprietaire");
    expect((await lireTombstones()).map((t) => t.id)).toEqual(["b2"]);
    // Same id in another store: a different record, its tombstone stays.
    await supprimerFiches(LOYERS, ["b2"], "proprietaire");
    await enregistrerFiche(BIENS, { id: "b2" }, "proprietaire");
    expect((await lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual([`${LOYERS}|b2`]);
    await lignesEnPhase();
  });

  it("garde au plus 2000 tombstones, les plus anciens partant d'abord, et une seule place par fiche", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    await fusionnerTombstones(Array.from({ length: MAX_TOMBSTONES }, (_, i) => tombstone(`t${i}`)));
    vi.setSystemTime(new Date("2026-11-05T08:30:00.000Z"));
    await supprimerFiches(BIENS, ["t5"], "gestion1");
    let liste = await lireTombstones();
    expect(liste).toHaveLength(MAX_TOMBSTONES);
    expect(liste[5]).toEqual({
      table: BIENS,
      id: "t5",
      deleted_at: "2026-11-05T08:30:00.000Z",
      deleted_by: "gestion1",
    });

    await supprimerFiches(BIENS, ["nouveau"], "proprietaire");
    liste = await lireTombstones();
    expect(liste).toHaveLength(MAX_TOMBSTONES);
    expect(liste[0].id).toBe("t1");
    expect(liste.at(-1)?.id).toBe("nouveau");
    expect(liste[4].id).toBe("t5");
    await lignesEnPhase();

    // t0, archived when "nouveau" came, is deleted again: listed and archived at once. Saved again, it is
    // no longer deleted anywhere.
    const archivee = `${PREFIXE_TOMBSTONE_ARCHIVEE}${BIENS}|t0`;
    await supprimerFiches(BIENS, ["t0"], "proprietaire");
    expect(await (await ouvrirBase()).getKey(STORE_META, archivee)).toBe(archivee);
    await enregistrerFiche(BIENS, { id: "t0" }, "proprietaire");
    expect((await lireTombstones()).some((t) => t.id === "t0")).toBe(false);
    expect(await (await ouvrirBase()).getKey(STORE_META, archivee)).toBeUndefined();
    await lignesEnPhase();
  });

  it("annule suppression et tombstones quand l'écriture du journal échoue", async () => {
    await enregistrerFiche(BIENS, { id: "b1" }, "proprietaire");
    const avant = await etatComplet();
    await forcerEchecDuProchainJournal();
    await expect(supprimerFiches(BIENS, ["b1"], "proprietaire")).rejects.toThrow();
    expect(await etatComplet()).toEqual(avant);
  });

  it("lit une liste absente ou qui n'en est pas une comme vide", async () => {
    expect(await lireTombstones()).toEqual([]);
    await (await ouvrirBase()).put(STORE_META, { cle: CLE_TOMBSTONES, valeur: "abîmé" });
    expect(await lireTombstones()).toEqual([]);
    expect(await fusionnerTombstones([tombstone("a")])).toEqual([tombstone("a")]);
  });

  it("fusionne toute entrée reçue, même hors module ou sans id", async () => {
    await fusionnerTombstones([tombstone("a"), tombstone("b")]);
    const plusRecent = { ...tombstone("a"), deleted_by: "tel" };
    const sansId = { table: "autre", deleted_at: "x", deleted_by: "y" };
    const liste = await fusionnerTombstones([plusRecent, sansId]);
    expect(liste).toEqual([plusRecent, tombstone("b"), sansId]);
  });

  it("applique des tombstones reçus : supprime les fiches connues et ne journalise que s'il y en a", async () => {
    await enregistrerFiche(BIENS, { id: "b1" }, "proprietaire");
    await enregistrerFiche(LOYERS, { id: "l1" }, "proprietaire");
    const recus = [
      tombstone("b1"),
      tombstone("l1", LOYERS),
      tombstone("l1", "comptes"),
      tombstone(""),
      tombstone("zz"),
    ];
    expect(await appliquerTombstonesRecues(recus, "proprietaire")).toBe(2);
    expect(await lireFiches(BIENS)).toEqual([]);
    expect(await lireFiches(LOYERS)).toEqual([]);
    expect(await lireTombstones()).toHaveLength(5);
    expect((await actions()).at(-1)).toBe("SYNC_TOMBSTONES sync_locale nb=2");

    const avant = (await lireJournal()).length;
    expect(await appliquerTombstonesRecues([tombstone("absent")], "proprietaire")).toBe(0);
    expect(await appliquerTombstonesRecues([], "proprietaire")).toBe(0);
    expect(await lireJournal()).toHaveLength(avant);
    expect(await lireTombstones()).toHaveLength(6);
  });
});

describe("exemples", () => {
  it("crée les dix-huit exemples une seule fois, avec leurs calculs et les indicateurs attendus", async () => {
    expect(await genererExemples("proprietaire")).toBe(18);
    expect(await genererExemples("proprietaire")).toBe(0);
    expect(await actions()).toEqual([
      "GENERATION_EXEMPLES tous_modules nb=18",
      "GENERATION_EXEMPLES tous_modules nb=0",
    ]);

    const loyers = await lireFiches(LOYERS);
    expect(loyers.find((f) => f.id === "ex-module2-3")).toMatchObject({
      op_uuid: "op-ex-module2-3",
      version_enregistrement: 1,
      est_exemple: true,
      est_formation: false,
      reference_loyer: "QTT-KLV-103",
    });

    const calcules: Record<string, [string, number[]][]> = {
      biens_immobiliers: [["valeur_stock", [48000000, 38000000, 32000000]]],
      locations_loyers: [
        ["montant_total", [110000, 160000, 110000]],
        ["reste_a_payer", [0, 0, 45000]],
      ],
      travaux_entretien: [
        ["montant_total", [90000, 260000, 55000]],
        ["reste_a_payer", [0, 120000, 55000]],
      ],
      taxes_obligations: [["reste_a_payer", [0, 120000, 120000]]],
    };
    const indicateurs: Record<string, number[]> = {};
    for (const m of catalogue) {
      const fiches = (await lireFiches(m.table)).sort((a, b) => (a.id < b.id ? -1 : 1));
      for (const [cle, valeurs] of calcules[m.table] ?? [])
        expect(fiches.map((f) => f[cle])).toEqual(valeurs);
      // The leases' indicators count from today: read them on a fixed day.
      vi.useFakeTimers({ now: new Date(2027, 1, 1, 10), toFake: ["Date"] });
      indicateurs[m.id] = m.indicateurs.map((i) => i.formule(fiches));
      vi.useRealTimers();
    }
    expect(indicateurs).toEqual({
      module1: [118000000, 0, 2, 3],
      module2: [380000, 45000, 2, 3],
      module3: [405000, 175000, 1, 3],
      module4: [305000, 240000, 1, 3],
      module5: [630000, 90000, 540000, 2],
      module6: [3, 380000, 1, 3],
    });
    expect(await lireTombstones()).toEqual([]);
  });

  it("ne recrée pas un exemple modifié et garde à l'effacement celui enregistré par le formulaire", async () => {
    await genererExemples("proprietaire");
    await enregistrerFiche(
      BIENS,
      { id: "ex-module1-2", est_exemple: false, designation_bien: "À moi" },
      "proprietaire",
    );
    await supprimerFiches(BIENS, ["ex-module1-3"], "proprietaire");
    expect(await genererExemples("proprietaire")).toBe(1);
    expect(await effacerExemples("proprietaire")).toBe(17);
    expect(await lireFiches(BIENS)).toMatchObject([{ id: "ex-module1-2", designation_bien: "À moi" }]);
    expect((await actions()).at(-1)).toBe("EFFACEMENT_EXEMPLES tous_modules nb=17");
    expect((await lireTombstones()).map((t) => t.id)).toEqual(["ex-module1-3"]);
    expect(await effacerExemples("proprietaire")).toBe(0);
    expect((await actions()).at(-1)).toBe("EFFACEMENT_EXEMPLES tous_modules nb=0");
    expect(await verifierJournal()).toMatchObject({ intact: true });
  });
});

describe("appliquerDonneesRestaurees", () => {
  const fiche = (id: string, extra = {}) => ({
    id,
    op_uuid: `op-${id}`,
    version_enregistrement: 4,
    cree_le: "2025-01-01T00:00:00.000Z",
    modifie_le: "2025-02-01T00:00:00.000Z",
    est_exemple: false,
    est_formation: true,
    ...extra,
  });

  it("remplace les magasins présents tels quels, garde les autres et enregistre le profil", async () => {
    await genererExemples("proprietaire");
    const tombstonesAvant = await supprimerFiches(LOYERS, ["ex-module2-1"], "proprietaire").then(
      lireTombstones,
    );
    const structure = { nomOrganisme: "SCI Les Flamboyants", devise: "FCFA" };
    const resultat = await appliquerDonneesRestaurees(
      {
        biens_immobiliers: [fiche("r1", { code_bien: "R-1" }), fiche("r2")],
        locations_loyers: [],
        taxes_obligations: "pas une liste",
        structure,
        autre_cle: [1, 2],
      },
      "proprietaire",
    );
    expect(resultat).toEqual({ tables: 2, lignes: 2, structure });
    expect(await lireFiches(BIENS)).toEqual([fiche("r1", { code_bien: "R-1" }), fiche("r2")]);
    expect(await lireFiches(LOYERS)).toEqual([]);
    expect(await lireFiches("taxes_obligations")).toHaveLength(3);
    expect(await lireFiches("tresorerie_propriete")).toHaveLength(3);
    expect(await lireParametre("structure")).toEqual(structure);
    expect(await lireTombstones()).toEqual(tombstonesAvant);
    expect((await actions()).at(-1)).toBe("RESTAURATION_SAUVEGARDE base_locale tables=2;lignes=2");
  });

  it("ne rend pas de profil quand la sauvegarde n'en porte pas", async () => {
    expect(await appliquerDonneesRestaurees({ tresorerie_propriete: [fiche("t1")] }, "proprietaire")).toEqual(
      {
        tables: 1,
        lignes: 1,
      },
    );
    expect(await lireParametre("structure")).toBeUndefined();
  });

  it("laisse tout en place quand une écriture échoue en cours de route", async () => {
    await genererExemples("proprietaire");
    const avant = await etatComplet();
    await expect(
      appliquerDonneesRestaurees(
        {
          biens_immobiliers: [fiche("r1")],
          locations_loyers: [fiche("r2", { piece: () => 0 })],
          structure: { nomOrganisme: "X" },
        },
        "proprietaire",
      ),
    ).rejects.toThrow();
    expect(await etatComplet()).toEqual(avant);
  });

  it.each<[string, unknown, string]>([
    [
      "une fiche sans id",
      { biens_immobiliers: [fiche("ok"), { code_bien: "?" }] },
      "« Biens, lots et titres fonciers » n'a pas d'identifiant",
    ],
    [
      "une entrée qui n'est pas un objet",
      { travaux_entretien: [null] },
      "« Travaux, entretien et artisans » n'a pas d'identifiant",
    ],
    ["un contenu qui n'est pas un objet", [1, 2], "Contenu de sauvegarde illisible"],
  ])("refuse %s avec un message clair, sans rien toucher", async (_cas, contenu, message) => {
    await genererExemples("proprietaire");
    const avant = await etatComplet();
    await expect(
      appliquerDonneesRestaurees(contenu as Record<string, unknown>, "proprietaire"),
    ).rejects.toThrow(message);
    expect(await etatComplet()).toEqual(avant);
  });
});

describe("lireFiches", () => {
  it("ne lit que les magasins des modules", async () => {
    expect(moduleParTable("comptes")).toBeUndefined();
    expect(await lireFiches("comptes")).toEqual([]);
  });
});
