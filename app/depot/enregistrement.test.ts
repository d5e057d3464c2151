import { fermerBase, lireFiches, NOM_BASE } from "../core";
import type { MutationExterne, ReponseMutationExterne } from "./changements";
import { cheminEnregistrement } from "./enregistrement";

const valeurs = { reference_loyer: "LOC-1", quantite: 1 };

function crochet(reponse: ReponseMutationExterne) {
  const recues: MutationExterne[] = [];
  const fn = async (m: MutationExterne) => {
    recues.push(m);
    return reponse;
  };
  return { recues, fn };
}

afterEach(async () => {
  await fermerBase();
  await new Promise<void>((ok) => {
    const r = indexedDB.deleteDatabase(NOM_BASE);
    r.onsuccess = r.onerror = r.onblocked = () => ok();
  });
});

describe("chemin d'enregistrement", () => {
  it.each([
    [
      { ok: false, conflict: true },
      false,
      "Conflit détecté : choisissez la version dans la fenêtre de résolution.",
    ],
    [
      { ok: false, offline: true },
      true,
      "Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.",
    ],
    [{ ok: true, message: "Accepté." }, true, "Accepté."],
    [{ ok: true }, true, undefined],
    [{ ok: false }, false, "Enregistrement refusé par l'appareil maître."],
    [{ ok: false, message: "Rôle insuffisant." }, false, "Rôle insuffisant."],
  ] as [ReponseMutationExterne, boolean, string | undefined][])(
    "réponse %j du poste principal",
    async (reponse, ok, message) => {
      const { fn } = crochet(reponse);
      const r = await cheminEnregistrement({
        table: "locations_loyers",
        valeurs,
        utilisateur: "collab",
        modeFormation: false,
        onMutationExterne: fn,
      });
      expect(r.ok).toBe(ok);
      expect(r.message).toBe(message);
      if (reponse.conflict) expect(r).toMatchObject({ conflit: true });
    },
  );

  it("envoie une modification complète avec sa version de base", async () => {
    const { recues, fn } = crochet({ ok: true, record: { id: "r1", version_enregistrement: 5 } });
    const r = await cheminEnregistrement({
      table: "locations_loyers",
      valeurs: { ...valeurs, id: "r1" },
      versionBase: 4,
      utilisateur: "collab",
      modeFormation: false,
      onMutationExterne: fn,
    });
    expect(recues[0]).toMatchObject({
      type: "upsert",
      table: "locations_loyers",
      base_version: 4,
      record: { id: "r1", reference_loyer: "LOC-1", version_enregistrement: 5, est_formation: false },
    });
    expect(recues[0].record?.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(r.ok && r.fiche.version_enregistrement).toBe(5);
  });

  it("en formation, même chez un collaborateur, écrit dans la base locale", async () => {
    const { recues, fn } = crochet({ ok: true });
    const r = await cheminEnregistrement({
      table: "locations_loyers",
      valeurs,
      utilisateur: "collab",
      modeFormation: true,
      onMutationExterne: fn,
    });
    expect(recues).toEqual([]);
    expect(r.ok && r.fiche.est_formation).toBe(true);
    expect(await lireFiches("locations_loyers")).toHaveLength(1);
  });
});
