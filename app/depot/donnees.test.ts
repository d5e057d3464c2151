import {
  enregistrerFiche,
  MODULE_BIENS,
  MODULE_LOYERS,
  NOM_BASE,
  ouvrirBase,
  supprimerFiches,
} from "../core";
import { baseNeuve } from "../core/outils-test";
import { lectureTableauDeBordConnue, lireTableauDeBord } from "./donnees";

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
});
