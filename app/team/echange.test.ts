import {
  catalogue,
  ecrireMeta,
  enregistrerFiche,
  lireFiches,
  lireJournal,
  lireMeta,
  lireTombstones,
  ouvrirBase,
  STORE_COMPTES,
} from "../core";
import { baseNeuve } from "../core/outils-test";
import { fusionnerStructure } from "../core/structure";
import type { Compte } from "../comptes/compte";
import {
  BoucleEchange,
  CLE_LOT,
  CLE_POSITION_LOT,
  CLE_REFUSES,
  ESSAIS_MAX,
  type ChangementRefuse,
} from "./echange";
import type { HoteWifi, Tirage } from "./hoteWifi";
import { creerInvitation, type Invitation } from "./invitations";
import { construireInstantane, type Instantane } from "./instantane";

const BIENS = "biens_immobiliers";
const LOYERS = "locations_loyers";

beforeEach(baseNeuve);

const vide = (): Tirage => ({
  mutations: [],
  comptes_maj: null,
  invitations_maj: null,
  sessions: [],
  revision: 1,
});

/** A host whose pulls are queued by the test; publishes are recorded. */
function hoteFactice(tirages: (Tirage | Error)[] = []) {
  const publies: string[] = [];
  let revision = 0;
  const hote: HoteWifi = {
    present: true,
    demarrer: vi.fn(),
    arreter: vi.fn(),
    statut: vi.fn(),
    revoquer: vi.fn(),
    publier: async (json) => {
      publies.push(json);
      return { ok: true, revision: ++revision };
    },
    tirer: async () => {
      const t = tirages.shift() ?? { ...vide(), revision };
      if (t instanceof Error) throw t;
      return t;
    },
  };
  return { hote, publies, tirages };
}

function boucle(hote: HoteWifi, surDonnees = vi.fn()) {
  return new BoucleEchange({
    hote: () => hote,
    instantane: async () => JSON.stringify(await construireInstantane(fusionnerStructure(undefined), [])),
    surDonnees,
  });
}

const upsert = (op: string, id: string, nom: string, utilisateur = "awa") => ({
  op_uuid: op,
  type: "upsert",
  table: BIENS,
  record: { id, op_uuid: op, designation: nom, version_enregistrement: 2, est_formation: false },
  utilisateur,
});

describe("snapshot", () => {
  it("carries accounts, invitations with expire_le_ms, tombstones and every record but training ones", async () => {
    await enregistrerFiche(BIENS, { id: "b1", designation: "Villa" }, "proprio");
    await enregistrerFiche(BIENS, { id: "f1", designation: "Essai" }, "proprio", true);
    const inv = creerInvitation("c1", "awa", "Awa", "", "http://h", Date.UTC(2026, 0, 1));
    const { expire_le_ms: _, ...sansMs } = inv;
    await ecrireMeta("invitations_equipe", [sansMs]);
    await (await ouvrirBase()).put(STORE_COMPTES, { id: "c1", identifiant: "awa", sel_hex: "ab" });
    const s = await construireInstantane(fusionnerStructure(undefined), []);
    expect(Object.keys(s.tables)).toEqual(catalogue.map((m) => m.table));
    expect(s.tables[BIENS].map((f) => f.id)).toEqual(["b1"]);
    expect(s.invitations[0].expire_le_ms).toBe(inv.expire_le_ms);
    expect(s.comptes).toEqual([{ id: "c1", identifiant: "awa", sel_hex: "ab" }]);
    expect(s).toMatchObject({
      app_nom: "VANTRO Logivo Pro",
      app_version: "1.0.1",
      identifiant_paquet: "com.vantro.logivo",
    });
  });
});

describe("exchange", () => {
  it("applies upserts and deletes in order under the collaborator's name, then publishes", async () => {
    await enregistrerFiche(BIENS, { id: "b9", designation: "À supprimer" }, "proprio");
    const { hote, publies } = hoteFactice([
      {
        ...vide(),
        mutations: [
          upsert("op1", "b1", "Villa"),
          upsert("op2", "b1", "Villa bleue"),
          { op_uuid: "op3", type: "delete", table: BIENS, id: "b9", utilisateur: "" },
          { op_uuid: "op4", type: "inconnu", table: BIENS },
          upsert("op5", "x1", "Table inconnue"),
        ].map((m, i) => (i === 4 ? { ...m, table: "piratage" } : m)),
      },
    ]);
    const surDonnees = vi.fn();
    await boucle(hote, surDonnees).echanger();
    const fiches = await lireFiches(BIENS);
    expect(fiches.map((f) => [f.id, f.designation, f.version_enregistrement])).toEqual([
      ["b1", "Villa bleue", 2],
    ]);
    expect((await lireTombstones()).map((t) => [t.id, t.deleted_by])).toEqual([["b9", "collab_wifi"]]);
    const j = (await lireJournal()).slice(1).map((e) => [e.utilisateur, e.action]);
    expect(j).toEqual([
      ["awa", "CREATION"],
      ["awa", "MODIFICATION"],
      ["collab_wifi", "SUPPRESSION_GROUPEE"],
    ]);
    expect(surDonnees).toHaveBeenCalledTimes(1);
    expect(JSON.parse(publies.at(-1) as string).tables[BIENS][0]).toMatchObject({
      id: "b1",
      version_enregistrement: 2,
    });
    expect(await lireMeta(CLE_LOT)).toBeUndefined();
  });

  it("stores an upsert pulled twice once", async () => {
    const { hote } = hoteFactice([
      { ...vide(), mutations: [upsert("op1", "b1", "V")] },
      { ...vide(), mutations: [upsert("op1", "b1", "V")] },
    ]);
    const b = boucle(hote);
    await b.echanger();
    await b.echanger();
    expect((await lireFiches(BIENS))[0].version_enregistrement).toBe(1);
    expect((await lireJournal()).map((e) => e.action)).toEqual(["CREATION"]);
  });

  it("takes back accounts and invitations, and tells the screen", async () => {
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, {
      id: "c1",
      identifiant: "awa",
      premier_acces: true,
      pin_hash_hex: "ancien",
    });
    const invitations: Invitation[] = [
      { ...creerInvitation("c1", "awa", "A", "", "h"), statut: "consommee" },
    ];
    const { hote, publies } = hoteFactice([
      {
        ...vide(),
        comptes_maj: [{ id: "c1", identifiant: "awa", premier_acces: false, pin_hash_hex: "nouveau" }],
        invitations_maj: invitations,
      },
    ]);
    const surComptes = vi.fn();
    const surInvitations = vi.fn();
    const b = new BoucleEchange({
      hote: () => hote,
      instantane: async () => JSON.stringify(await construireInstantane(fusionnerStructure(undefined), [])),
      surComptes,
      surInvitations,
    });
    await b.echanger();
    expect(((await db.get(STORE_COMPTES, "c1")) as Compte).pin_hash_hex).toBe("nouveau");
    expect(await lireMeta("invitations_equipe")).toEqual(invitations);
    expect(surComptes).toHaveBeenCalled();
    expect(surInvitations).toHaveBeenCalledWith(invitations);
    expect(JSON.parse(publies.at(-1) as string).comptes[0].pin_hash_hex).toBe("nouveau");
  });

  it("takes back only the secrets and first access: a revocation made meanwhile stays, no account is added", async () => {
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, {
      id: "c1",
      identifiant: "awa",
      role: "lecteur",
      actif: false,
      premier_acces: true,
    });
    const { hote } = hoteFactice([
      {
        ...vide(),
        comptes_maj: [
          {
            id: "c1",
            identifiant: "awa",
            role: "proprietaire",
            actif: true,
            premier_acces: false,
            sel_hex: "0f",
          },
          { id: "intrus", identifiant: "x", role: "proprietaire", actif: true },
        ],
      },
    ]);
    await boucle(hote).echanger();
    expect(await db.getAll(STORE_COMPTES)).toEqual([
      { id: "c1", identifiant: "awa", role: "lecteur", actif: false, premier_acces: false, sel_hex: "0f" },
    ]);
  });

  it("keeps a pulled batch through a failure and a restart, and finishes it before the next pull", async () => {
    const { hote } = hoteFactice([
      { ...vide(), mutations: [upsert("op1", "b1", "Un"), upsert("op2", "b2", "Deux")] },
    ]);
    // The second record cannot be stored (disk full): the exchange ends there, the page is then closed.
    let appels = 0;
    const put = IDBObjectStore.prototype.put;
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, ...args) {
      if (this.name === BIENS && ++appels === 2) throw new DOMException("disque plein", "QuotaExceededError");
      return put.apply(this, args);
    });
    await boucle(hote).echanger();
    vi.restoreAllMocks();
    expect((await lireFiches(BIENS)).map((f) => f.id)).toEqual(["b1"]);
    expect(await lireMeta(CLE_POSITION_LOT)).toBe(1);

    // A new page (restart): the kept batch is finished first, then the server is pulled again.
    const tirer = vi.spyOn(hote, "tirer");
    await boucle(hote).echanger();
    expect((await lireFiches(BIENS)).map((f) => f.id).sort()).toEqual(["b1", "b2"]);
    expect((await lireJournal()).map((e) => e.action)).toEqual(["CREATION", "CREATION"]);
    expect(tirer).toHaveBeenCalledTimes(1);
    expect(await lireMeta(CLE_LOT)).toBeUndefined();
  });

  it("goes on past a refused change: sets it aside, journals it, tells the owner, applies the next ones", async () => {
    const piege = upsert("op1", "b1", "Piège");
    piege.record = { ...piege.record, quantite_stock: { toString: 0 } } as typeof piege.record;
    const suppression = {
      op_uuid: "op3",
      type: "delete",
      table: BIENS,
      id: "x".repeat(400),
      utilisateur: "awa",
    };
    const { hote, publies } = hoteFactice([
      { ...vide(), mutations: [piege, upsert("op2", "b2", "Deux", "koffi"), suppression] },
    ]);
    const surRefus = vi.fn();
    const b = new BoucleEchange({
      hote: () => hote,
      instantane: async () => JSON.stringify(await construireInstantane(fusionnerStructure(undefined), [])),
      surRefus,
    });
    await b.echanger();
    expect((await lireFiches(BIENS)).map((f) => f.id)).toEqual(["b2"]);
    expect(await lireMeta(CLE_LOT)).toBeUndefined();
    const refuses = (await lireMeta<ChangementRefuse[]>(CLE_REFUSES)) ?? [];
    expect(refuses.map((r) => [r.utilisateur, r.table, r.id])).toEqual([
      ["awa", BIENS, "b1"],
      ["awa", BIENS, "x".repeat(200)],
    ]);
    expect(refuses[0].changement).toContain('"quantite_stock":{"toString":0}');
    const journal = await lireJournal();
    expect(journal.filter((e) => e.action === "CHANGEMENT_WIFI_REFUSE").map((e) => e.cible)).toEqual([
      `${BIENS}:b1`,
      `${BIENS}:${"x".repeat(200)}`,
    ]);
    const [messages] = surRefus.mock.calls[0] as [string[]];
    expect(messages[0]).toMatch(
      /^Modification reçue de « awa » refusée et mise de côté\. Fiche refusée .*« Unités \/ Lots » contient une valeur composée/,
    );
    expect(messages[1]).toContain("l'identifiant dépasse 200 caractères");
    expect(publies).toHaveLength(1);
  });

  it("sets aside a change that keeps failing after a few exchanges, and the later ones arrive", async () => {
    const { hote } = hoteFactice([
      { ...vide(), mutations: [upsert("op1", "b1", "Un"), upsert("op2", "b2", "Deux")] },
    ]);
    const put = IDBObjectStore.prototype.put;
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, ...args) {
      if (this.name === BIENS && (args[0] as { id?: string }).id === "b1")
        throw new DOMException("refus", "DataError");
      return put.apply(this, args);
    });
    const b = boucle(hote);
    for (let i = 1; i < ESSAIS_MAX; i++) {
      await b.echanger();
      expect(await lireFiches(BIENS)).toEqual([]);
    }
    await b.echanger();
    vi.restoreAllMocks();
    expect((await lireFiches(BIENS)).map((f) => f.id)).toEqual(["b2"]);
    expect((await lireMeta<ChangementRefuse[]>(CLE_REFUSES))?.map((r) => r.id)).toEqual(["b1"]);
  });

  it("publishes only when something changed or the server lost its copy", async () => {
    const { hote, publies, tirages } = hoteFactice();
    const b = boucle(hote);
    await b.echanger(); // first exchange of a page: always
    await b.echanger();
    await b.echanger();
    expect(publies).toHaveLength(1);
    await enregistrerFiche(LOYERS, { id: "l1" }, "proprio");
    await b.echanger();
    expect(publies).toHaveLength(2);
    b.marquerModifie();
    await b.echanger();
    expect(publies).toHaveLength(3);
    tirages.push({ ...vide(), revision: 0 }); // a server started afresh
    await b.echanger();
    expect(publies).toHaveLength(4);
  });

  it("never overlaps, and a failing pull ends the exchange silently", async () => {
    let relacher: (t: Tirage) => void = () => undefined;
    const { hote } = hoteFactice();
    const tirer = vi.spyOn(hote, "tirer").mockImplementationOnce(() => new Promise((ok) => (relacher = ok)));
    const b = boucle(hote);
    const premier = b.echanger();
    await vi.waitFor(() => expect(tirer).toHaveBeenCalledTimes(1));
    await b.echanger();
    expect(tirer).toHaveBeenCalledTimes(1);
    relacher(vide());
    await premier;
    tirer.mockRejectedValueOnce(new Error("hôte"));
    await expect(b.echanger()).resolves.toBeUndefined();
    expect(b.enCours).toBe(false);
  });
});

describe("snapshot text kept between builds", () => {
  it("equals a full build after writes to one store, deletions, training saves and other journal entries", async () => {
    const { FabriqueInstantane } = await import("./instantane");
    const { supprimerFiches, genererExemples, journaliser } = await import("../core");
    const structure = fusionnerStructure(undefined);
    const fabrique = new FabriqueInstantane();
    // Same content; records within a store may come in another order.
    const trie = (s: Instantane) => {
      for (const t of Object.keys(s.tables))
        s.tables[t].sort((a, b) => String(a.id).localeCompare(String(b.id)));
      return s;
    };
    const complet = async () => trie(JSON.parse(JSON.stringify(await construireInstantane(structure, []))));
    const partiel = async () => trie(JSON.parse(await fabrique.texte(structure, [])));
    const etapes: (() => Promise<unknown>)[] = [
      async () => undefined,
      () => enregistrerFiche(BIENS, { id: "b1", designation: "Villa" }, "proprio"),
      () => enregistrerFiche(LOYERS, { id: "l1" }, "awa"),
      () => supprimerFiches(BIENS, ["b1"], "awa"),
      () => journaliser("proprio", "MAJ_PARAMETRES", "structure", "x"),
      () => genererExemples("proprio"),
      () => enregistrerFiche(LOYERS, { id: "l1", quantite: 3 }, "awa"),
      () => enregistrerFiche(BIENS, { id: "b1", designation: "Revenue" }, "awa"),
      () => supprimerFiches(LOYERS, ["l1", "absente"], "awa"),
    ];
    for (const etape of etapes) {
      await etape();
      expect(await partiel()).toEqual(await complet());
    }
    // A training save is not journalled: the application's data-changed hook invalidates.
    await enregistrerFiche(LOYERS, { id: "l1" }, "proprio", true);
    fabrique.invalider();
    expect(await partiel()).toEqual(await complet());
  });
});
