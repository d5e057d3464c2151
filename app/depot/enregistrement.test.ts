import { fermerBase, lireFiches, lireJournal, NOM_BASE } from "../core";
import type { MutationExterne, ReponseMutationExterne } from "./changements";
import { cheminEnregistrement, cheminEnregistrementLot } from "./enregistrement";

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

describe("chemin d'enregistrement par lot", () => {
  const lignes = [1, 2, 3].map((n) => ({ reference_loyer: `LOC-${n}`, quantite: 1 }));

  it("vers le poste principal, envoie une à une et s'arrête au premier refus", async () => {
    const recues: MutationExterne[] = [];
    const fn = async (m: MutationExterne): Promise<ReponseMutationExterne> => {
      recues.push(m);
      return recues.length === 2 ? { ok: false, message: "Rôle insuffisant." } : { ok: true };
    };
    const r = await cheminEnregistrementLot({
      table: "locations_loyers",
      lignes,
      utilisateur: "collab",
      modeFormation: false,
      journal: [{ utilisateur: "collab", action: "X", cible: "y", details: "z" }],
      onMutationExterne: fn,
    });
    expect(r).toEqual({ ok: false, enregistrees: 1, message: "Rôle insuffisant." });
    expect(recues.map((m) => m.record?.reference_loyer)).toEqual(["LOC-1", "LOC-2"]);
    expect(await lireJournal()).toEqual([]);
  });

  it("ici, tout ou rien, avec un message français quand le lot est refusé", async () => {
    const ok = await cheminEnregistrementLot({
      table: "locations_loyers",
      lignes,
      utilisateur: "proprio",
      modeFormation: false,
      journal: [{ utilisateur: "proprio", action: "REGLEMENT_AVANCE", cible: "c", details: "d" }],
    });
    expect(ok.ok && ok.fiches.map((f) => f.reference_loyer)).toEqual(["LOC-1", "LOC-2", "LOC-3"]);
    expect((await lireJournal()).map((e) => e.action)).toEqual([
      "CREATION",
      "CREATION",
      "CREATION",
      "REGLEMENT_AVANCE",
    ]);
    const refus = await cheminEnregistrementLot({
      table: "locations_loyers",
      lignes: [...lignes, { reference_loyer: "LOC-4", quantite: { x: 1 } }],
      utilisateur: "proprio",
      modeFormation: false,
    });
    expect(refus).toMatchObject({ ok: false, enregistrees: 0 });
    expect(!refus.ok && refus.message).toMatch(/^Aucune fiche enregistrée : /);
    expect(await lireFiches("locations_loyers")).toHaveLength(3);
  });
});
