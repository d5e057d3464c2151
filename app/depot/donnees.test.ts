import {
  enregistrerFiche,
  enUneTransaction,
  MODULE_BIENS,
  MODULE_LOYERS,
  NOM_BASE,
  ouvrirBase,
  supprimerFiches,
} from "../core";
import { baseNeuve } from "../core/outils-test";
import { ATTENTE_CHANGEMENT_EXTERIEUR_MS, depotFormation, depotProprietaire } from "./depot";
import { lectureTableauDeBordConnue, lireTableauDeBord, lireTablesModules } from "./donnees";

const LOYERS = "locations_loyers";
const BIENS = "biens_immobiliers";

/** A record put straight into a store, as another page of the same base writes it, which may say so. */
async function ecrireAilleurs(table: string, id: string, annonce?: unknown): Promise<void> {
  const db = await ouvrirBase();
  await db.put(table, { id, est_formation: false });
  if (annonce === undefined) return;
  const canal = new BroadcastChannel(`${NOM_BASE}_modules`);
  canal.postMessage(annonce);
  canal.close();
  // Delivered on a later turn of the event loop.
  await new Promise((ok) => setTimeout(ok, 50));
}

const ids = async (table: string) => (await lireTableauDeBord()).tables[table].map((f) => f.id).sort();

beforeEach(baseNeuve);

describe("lecture du tableau de bord", () => {
  it("ne relit que les stores écrits depuis, par cette page ou annoncés par une autre", async () => {
    const creee = await enregistrerFiche(LOYERS, { reference_loyer: "LOC-1" }, "proprietaire");
    expect(lectureTableauDeBordConnue()).toBeNull();
    const premiere = await lireTableauDeBord();
    expect(premiere.comptages[MODULE_LOYERS]).toBe(1);

    // Unchanged stores: the same records, counts in a new object, and no read at all.
    const connue = lectureTableauDeBordConnue();
    expect(connue?.tables).toBe(premiere.tables);
    expect(connue?.comptages).toEqual(premiere.comptages);
    expect(connue?.comptages).not.toBe(premiere.comptages);

    // Writes this page was not told of are not seen; a store announced is read again, and it alone.
    await ecrireAilleurs(BIENS, "bien-ailleurs");
    await ecrireAilleurs(LOYERS, "loyer-ailleurs-1");
    expect(await ids(LOYERS)).toEqual([creee.id]);
    await ecrireAilleurs(LOYERS, "loyer-ailleurs-2", [LOYERS]);
    expect(await ids(LOYERS)).toEqual(["loyer-ailleurs-1", "loyer-ailleurs-2", creee.id].sort());
    expect(await ids(BIENS)).toEqual([]);
    // An announcement that names no store stands for all of them.
    await ecrireAilleurs(BIENS, "bien-ailleurs-2", null);
    expect(await ids(BIENS)).toEqual(["bien-ailleurs", "bien-ailleurs-2"]);

    // This page's own writes make the next read go to the stores they wrote.
    await supprimerFiches(LOYERS, ["loyer-ailleurs-1"], "proprietaire");
    expect(lectureTableauDeBordConnue()).toBeNull();
    expect(await ids(LOYERS)).toEqual(["loyer-ailleurs-2", creee.id].sort());
    await enregistrerFiche(BIENS, { code_bien: "BIE-3" }, "proprietaire");
    const apres = await lireTableauDeBord();
    expect([apres.comptages[MODULE_LOYERS], apres.comptages[MODULE_BIENS]]).toEqual([2, 3]);
  });

  it("relit une base remplacée entre deux lectures", async () => {
    await enregistrerFiche(LOYERS, { reference_loyer: "LOC-1" }, "proprietaire");
    expect((await lireTableauDeBord()).comptages[MODULE_LOYERS]).toBe(1);
    await baseNeuve();
    expect((await lireTableauDeBord()).comptages[MODULE_LOYERS]).toBe(0);
  });

  it("suit les écritures faites par le dépôt sans relire, tant qu'elles sont seules", async () => {
    const b = await depotProprietaire.enregistrer({
      table: LOYERS,
      valeurs: { id: "b", reference_loyer: "LOC-B" },
      utilisateur: "proprietaire",
    });
    await lireTableauDeBord();
    const suivies = async () => {
      const connue = lectureTableauDeBordConnue();
      // What the dashboard holds is what a read of the stores gives, in the same order.
      expect(connue?.tables).toEqual(await lireTablesModules());
      return connue?.comptages[MODULE_LOYERS];
    };

    // Keys before and after the one there, a change, a training record, a batch, a deletion.
    for (const id of ["c", "a"])
      await depotProprietaire.enregistrer({
        table: LOYERS,
        valeurs: { id, reference_loyer: `LOC-${id}` },
        utilisateur: "proprietaire",
      });
    expect(await suivies()).toBe(3);
    if (!b.ok) throw new Error("enregistrement refusé");
    await depotProprietaire.enregistrer({
      table: LOYERS,
      valeurs: { ...b.fiche, statut: "Payé" },
      versionBase: b.fiche.version_enregistrement,
      utilisateur: "proprietaire",
    });
    await depotFormation.enregistrer({
      table: LOYERS,
      valeurs: { id: "f", reference_loyer: "LOC-F" },
      utilisateur: "proprietaire",
    });
    await depotProprietaire.enregistrerLot({
      table: BIENS,
      lignes: [{ code_bien: "BIE-1" }, { code_bien: "BIE-2" }],
      utilisateur: "proprietaire",
    });
    expect(await suivies()).toBe(3);
    expect(await depotProprietaire.supprimer(LOYERS, ["a"], "proprietaire")).toEqual({ ok: true });
    expect(await suivies()).toBe(2);

    // A store already stale before the save is read again, not followed.
    await ecrireAilleurs(LOYERS, "avant", [LOYERS]);
    await depotProprietaire.supprimer(LOYERS, ["c"], "proprietaire");
    expect(lectureTableauDeBordConnue()).toBeNull();
    expect(await ids(LOYERS)).toEqual(["avant", "b", "f"]);

    // Another write during a save: the store is read again rather than followed.
    const enCours = depotProprietaire.enregistrer({
      table: LOYERS,
      valeurs: { id: "d", reference_loyer: "LOC-D" },
      utilisateur: "proprietaire",
    });
    await ecrireAilleurs(LOYERS, "pendant", [LOYERS]);
    await enCours;
    expect(lectureTableauDeBordConnue()).toBeNull();
    expect(await ids(LOYERS)).toEqual(["avant", "b", "d", "f", "pendant"]);
  });
});

describe("lecture partagée d'un store", () => {
  it("sert aux écrans les fiches en main tant que rien n'a écrit le store, et les relit sinon", async () => {
    await enregistrerFiche(LOYERS, { id: "l1", reference_loyer: "LOC-1" }, "proprietaire");
    await depotFormation.enregistrer({
      table: LOYERS,
      valeurs: { id: "f1", reference_loyer: "LOC-F" },
      utilisateur: "proprietaire",
    });
    const tableau = await lireTableauDeBord();

    // What the dashboard read is shared, each mode keeping its records, and nothing is read again.
    const lues = await depotProprietaire.lire(LOYERS);
    expect(lues.map((f) => f.id)).toEqual(["l1"]);
    expect(lues[0]).toBe(tableau.tables[LOYERS].find((f) => f.id === "l1"));
    expect((await depotFormation.lire(LOYERS)).map((f) => f.id)).toEqual(["f1"]);
    await ecrireAilleurs(LOYERS, "non-annoncee");
    expect((await depotProprietaire.lire(LOYERS)).map((f) => f.id)).toEqual(["l1"]);

    // A store written since is read again, once for screens opening together, and the dashboard's
    // counts follow that read.
    await ecrireAilleurs(LOYERS, "annoncee", [LOYERS]);
    const [a, b] = await Promise.all([depotProprietaire.lire(LOYERS), depotProprietaire.lire(LOYERS)]);
    expect(a.map((f) => f.id)).toEqual(["annoncee", "l1", "non-annoncee"]);
    expect(a[0]).toBe(b[0]);
    const connue = lectureTableauDeBordConnue();
    expect(connue?.comptages[MODULE_LOYERS]).toBe(3);
    expect(connue?.tables[LOYERS].map((f) => f.id)).toEqual(["annoncee", "f1", "l1", "non-annoncee"]);

    // A read of a store nobody read yet, a write made here, a base replaced: each gives what is stored.
    expect(await depotProprietaire.lire(BIENS)).toEqual([]);
    await enregistrerFiche(BIENS, { id: "b1", code_bien: "BIE-1" }, "proprietaire");
    expect((await depotProprietaire.lire(BIENS)).map((f) => f.id)).toEqual(["b1"]);
    await baseNeuve();
    expect(await depotProprietaire.lire(LOYERS)).toEqual([]);
    expect(await depotProprietaire.lire("store_inconnu")).toEqual([]);
  });

  it("ne sert pas les fiches en main d'un store que cette page est en train d'écrire", async () => {
    await enregistrerFiche(LOYERS, { id: "l1", reference_loyer: "LOC-1" }, "proprietaire");
    await lireTableauDeBord();
    expect((await depotProprietaire.lire(LOYERS)).map((f) => f.id)).toEqual(["l1"]);

    // A screen opening while examples are being written: its read waits for that write and sees it.
    const ecriture = enUneTransaction([LOYERS], async (tx) => {
      await tx.objectStore(LOYERS).put({ id: "l2", est_formation: false });
    });
    expect(lectureTableauDeBordConnue()).toBeNull();
    const pendant = depotProprietaire.lire(LOYERS);
    await ecriture;
    expect((await pendant).map((f) => f.id)).toEqual(["l1", "l2"]);
    expect((await depotProprietaire.lire(LOYERS)).map((f) => f.id)).toEqual(["l1", "l2"]);
    expect((await lireTableauDeBord()).comptages[MODULE_LOYERS]).toBe(2);
  });
});

describe("changements venus d'ailleurs", () => {
  const attendre = () => new Promise((ok) => setTimeout(ok, ATTENTE_CHANGEMENT_EXTERIEUR_MS + 50));

  it("préviennent l'écran une fois pour une suite de changements, pas pour ses propres écritures", async () => {
    const rappel = vi.fn();
    const arreter = depotProprietaire.ecouter(rappel);
    // The base's own scheduling is left alone: only the wait before the call is in the test's hands.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      // Changes applied one by one, as the exchange applies a collaborator's batch: one call, after the wait.
      for (const n of [1, 2, 3]) await enregistrerFiche(BIENS, { code_bien: `B-${n}` }, "awa");
      expect(rappel).not.toHaveBeenCalled();
      vi.advanceTimersByTime(ATTENTE_CHANGEMENT_EXTERIEUR_MS);
      expect(rappel).toHaveBeenCalledTimes(1);

      // What the screen writes through its depot, it reads again by itself.
      await depotProprietaire.enregistrer({ table: BIENS, valeurs: { code_bien: "B-4" }, utilisateur: "p" });
      await depotProprietaire.supprimer(BIENS, [(await depotProprietaire.lire(BIENS))[0].id], "p");
      vi.advanceTimersByTime(ATTENTE_CHANGEMENT_EXTERIEUR_MS);
      expect(rappel).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }

    // Another window's write, named or not; nothing once the screen stopped listening.
    await ecrireAilleurs(LOYERS, "l-ailleurs", [LOYERS]);
    await attendre();
    expect(rappel).toHaveBeenCalledTimes(2);
    await ecrireAilleurs(LOYERS, "l-ailleurs-2", null);
    await attendre();
    expect(rappel).toHaveBeenCalledTimes(3);
    arreter();
    await enregistrerFiche(BIENS, { code_bien: "B-5" }, "awa");
    await attendre();
    expect(rappel).toHaveBeenCalledTimes(3);
  });
});
