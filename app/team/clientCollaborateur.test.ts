import { describe, expect, it, vi } from "vitest";
import {
  ClientCollaborateur,
  DELAI_INACTIVITE_WIFI_MS,
  MESSAGES_COLLABORATEUR,
  type ConflitWifi,
} from "./clientCollaborateur";
import {
  CLE_FILE,
  cleFileAttente,
  lireFile,
  scellerChangement,
  versChangement,
  type ChangementFile,
} from "./fileAttente";
import type { ApiWifi, ResultatRequete } from "./requetesWifi";

class StockageMemoire implements Storage {
  donnees = new Map<string, string>();
  plein = false;
  get length() {
    return this.donnees.size;
  }
  clear() {
    this.donnees.clear();
  }
  getItem(cle: string) {
    return this.donnees.get(cle) ?? null;
  }
  key(i: number) {
    return [...this.donnees.keys()][i] ?? null;
  }
  removeItem(cle: string) {
    this.donnees.delete(cle);
  }
  setItem(cle: string, valeur: string) {
    if (this.plein) throw new DOMException("plein", "QuotaExceededError");
    this.donnees.set(cle, valeur);
  }
}

type Reponse = ResultatRequete | Promise<ResultatRequete>;

/** A server whose answers the test decides; it records every change sent. */
function serveur() {
  const envoyes: { corps: Record<string, unknown>; force: boolean }[] = [];
  let reponseMutation: (corps: Record<string, unknown>) => Reponse = (corps) => ({
    ok: true,
    record: corps.record,
  });
  let reponseSnapshot: () => Reponse = () => ({
    ok: true,
    revision: 1,
    compte: { id: "c1", identifiant: "alice", nom_complet: "Alice", role: "gestionnaire" },
    tables: { biens_immobiliers: [{ id: "b1", designation: "Villa", version_enregistrement: 2 }] },
  });
  const api: ApiWifi = {
    info: () => Promise.resolve(null),
    rejoindre: () => Promise.resolve({}),
    sel: () => Promise.resolve({}),
    connecter: () => Promise.resolve({}),
    snapshot: () => Promise.resolve(reponseSnapshot()),
    mutation: (_jeton, corps, force) => {
      envoyes.push({ corps: corps as Record<string, unknown>, force });
      return Promise.resolve(reponseMutation(corps as Record<string, unknown>));
    },
    deconnexion: vi.fn(() => Promise.resolve()),
  };
  return {
    api,
    envoyes,
    surMutation: (f: typeof reponseMutation) => (reponseMutation = f),
    surSnapshot: (f: typeof reponseSnapshot) => (reponseSnapshot = f),
  };
}

const HORS_LIGNE: ResultatRequete = { ok: false, offline: true, erreur: "Hors ligne" };

async function clientConnecte(identifiant = "alice", stockage = new StockageMemoire()) {
  const s = serveur();
  let n = 0;
  const horloge = { t: 1_000_000 };
  const conflits: ConflitWifi[] = [];
  const client = new ClientCollaborateur({
    api: s.api,
    stockage,
    conflits: { ajouter: (c) => conflits.push(c), vider: () => (conflits.length = 0) },
    uuid: () => `u${++n}`,
    maintenant: () => horloge.t,
  });
  s.surSnapshot(() => ({
    ok: true,
    revision: 1,
    compte: { id: `id-${identifiant}`, identifiant, nom_complet: identifiant, role: "gestionnaire" },
    tables: { biens_immobiliers: [{ id: "b1", designation: "Villa", version_enregistrement: 2 }] },
  }));
  await client.connecte(
    { token: "t", compte: { id: `id-${identifiant}`, identifiant, role: "gestionnaire" } },
    cleFileAttente(identifiant, `pin-${identifiant}`),
  );
  return { client, s, stockage, horloge, conflits };
}

const fiche = (id: string, designation: string) => ({ id, designation, op_uuid: `op-${id}-${designation}` });
const modifier = (id: string, designation: string) => ({
  type: "upsert",
  table: "biens_immobiliers",
  record: fiche(id, designation),
  base_version: 2,
});

describe("réponses du crochet de changement", () => {
  it.each([
    [
      "accepté",
      { ok: true, record: { id: "b1", designation: "Serveur" } },
      { ok: true, record: { id: "b1", designation: "Serveur" } },
      0,
    ],
    ["hors ligne", HORS_LIGNE, { ok: true, offline: true, message: MESSAGES_COLLABORATEUR.horsLigne }, 1],
    [
      "conflit 409",
      { ok: false, conflict: true, current: { id: "b1", version_enregistrement: 5 } },
      { ok: false, conflict: true, message: MESSAGES_COLLABORATEUR.conflit },
      0,
    ],
    [
      "refusé par le rôle (403)",
      { ok: false, erreur: "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire." },
      { ok: false, message: "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire." },
      0,
    ],
    ["refus sans message", { ok: false }, { ok: false, message: MESSAGES_COLLABORATEUR.refus }, 0],
  ] as const)("%s", async (_cas, reponse, attendu, enFile) => {
    const { client, s, conflits } = await clientConnecte();
    s.surMutation(() => reponse as ResultatRequete);
    const r = await client.muter(modifier("b1", "Villa bleue"));
    expect(r).toMatchObject(attendu);
    expect(client.lire().enAttente).toBe(enFile);
    expect(conflits.length).toBe(reponse === HORS_LIGNE ? 0 : "conflict" in reponse ? 1 : 0);
    expect(s.envoyes[0].force).toBe(false);
    expect(s.envoyes[0].corps).not.toHaveProperty("identifiant");
  });

  it("révoqué (401) : déconnexion locale avec le message du serveur, la file reste", async () => {
    const { client, s, stockage } = await clientConnecte();
    s.surMutation(() => HORS_LIGNE);
    await client.muter(modifier("b1", "A"));
    s.surMutation(() => ({ ok: false, revoked: true, erreur: "Session révoquée par le Propriétaire." }));
    const r = await client.muter(modifier("b1", "B"));
    expect(r).toEqual({ ok: false, message: "Session révoquée par le Propriétaire." });
    expect(client.lire()).toMatchObject({ jeton: "", compte: null, tables: null });
    expect(client.lire().message).toBe("Session révoquée par le Propriétaire.");
    expect(lireFile(stockage)).toHaveLength(1);
  });

  it("sans session : rien n'est envoyé", async () => {
    const client = new ClientCollaborateur({ api: serveur().api, stockage: new StockageMemoire() });
    expect(await client.muter(modifier("b1", "A"))).toEqual({
      ok: false,
      message: MESSAGES_COLLABORATEUR.sansSession,
    });
  });

  it("stockage plein : le changement reste en mémoire et le message le dit", async () => {
    const { client, s, stockage } = await clientConnecte();
    stockage.plein = true;
    s.surMutation(() => HORS_LIGNE);
    const r = await client.muter(modifier("b1", "A"));
    expect(r.ok).toBe(true);
    expect(r.message).toMatch(/Stockage local du navigateur plein/);
    expect(client.lire().enAttente).toBe(1);
    stockage.plein = false;
    s.surMutation((corps) => ({ ok: true, record: corps.record }));
    await client.synchroniser();
    expect(s.envoyes.at(-1)?.corps.record).toMatchObject({ designation: "A" });
    expect(client.lire().enAttente).toBe(0);
  });
});

describe("rejeu de la file", () => {
  async function avecTroisEnAttente() {
    const c = await clientConnecte();
    c.s.surMutation(() => HORS_LIGNE);
    for (const d of ["A", "B", "C"]) await c.client.muter(modifier("b1", d));
    c.s.envoyes.length = 0;
    return c;
  }

  it("envoie dans l'ordre ; une coupure garde celle qui a échoué et les suivantes", async () => {
    const { client, s, stockage } = await avecTroisEnAttente();
    s.surMutation((corps) =>
      (corps.record as { designation: string }).designation === "B" ? HORS_LIGNE : { ok: true },
    );
    await client.synchroniser();
    expect(s.envoyes.map((e) => (e.corps.record as { designation: string }).designation)).toEqual(["A", "B"]);
    expect(lireFile(stockage).map((e) => e.record?.designation)).toEqual(["B", "C"]);
    expect(client.lire().enLigne).toBe(false);
    // The overlay still shows the last queued edit.
    expect(client.lire().tables?.biens_immobiliers[0]).toMatchObject({ designation: "C" });
  });

  it("un changement refusé quitte la file, et le téléphone le dit avec la raison donnée", async () => {
    const { client, s, stockage } = await avecTroisEnAttente();
    const raison = "Modification mise en attente il y a plus de 85 jours : refusée.";
    s.surMutation((corps) =>
      (corps.record as { designation: string }).designation === "C"
        ? { ok: true }
        : { ok: false, erreur: raison },
    );
    await client.synchroniser();
    expect(s.envoyes).toHaveLength(3);
    expect(lireFile(stockage)).toEqual([]);
    expect(client.lire().message).toBe(
      `2 modifications en attente refusées par l'appareil maître : ${raison}`,
    );
  });

  it("les appels simultanés (minuterie, bouton, retour du réseau) ne se chevauchent pas", async () => {
    const { client, s } = await avecTroisEnAttente();
    const enVol: (() => void)[] = [];
    s.surMutation(() => new Promise((fin) => enVol.push(() => fin({ ok: true }))));
    const premier = client.synchroniser();
    const second = client.synchroniser();
    expect(second).toBe(premier);
    for (let i = 0; i < 3; i++) {
      await vi.waitFor(() => expect(enVol.length).toBe(i + 1));
      enVol[i]();
    }
    await premier;
    expect(s.envoyes).toHaveLength(3);
  });

  it("un changement mis en file pendant un rejeu n'est pas effacé par la fin du rejeu", async () => {
    const { client, s, stockage } = await avecTroisEnAttente();
    let liberer = () => {};
    s.surMutation((corps) =>
      (corps.record as { designation: string }).designation === "A"
        ? new Promise((fin) => (liberer = () => fin({ ok: true })))
        : { ok: true },
    );
    const rejeu = client.synchroniser();
    await vi.waitFor(() => expect(s.envoyes).toHaveLength(1));
    s.surMutation(() => HORS_LIGNE);
    await client.muter(modifier("b1", "D"));
    s.surMutation(() => ({ ok: true }));
    liberer();
    await rejeu;
    expect(lireFile(stockage).map((e) => e.record?.designation)).toEqual(["D"]);
  });

  it("les files de deux comptes sur un même téléphone restent séparées", async () => {
    const stockage = new StockageMemoire();
    const alice = await clientConnecte("alice", stockage);
    alice.s.surMutation(() => HORS_LIGNE);
    await alice.client.muter(modifier("b1", "par Alice"));
    await alice.client.deconnecter();

    const bob = await clientConnecte("bob", stockage);
    expect(bob.client.lire().enAttente).toBe(0);
    expect(bob.client.lire().tables?.biens_immobiliers[0]).toMatchObject({ designation: "Villa" });
    bob.s.surMutation(() => HORS_LIGNE);
    await bob.client.muter(modifier("b2", "par Bob"));
    bob.s.surMutation(() => ({ ok: true }));
    await bob.client.synchroniser();
    expect(bob.s.envoyes.map((e) => (e.corps.record as { designation: string }).designation)).toEqual([
      "par Bob",
      "par Bob",
    ]);
    const restantes: ChangementFile[] = lireFile(stockage);
    expect(restantes.map((e) => [e.identifiant, e.record?.designation])).toEqual([["alice", "par Alice"]]);
  });

  it("une entrée au nom d'un compte mais sans son sceau n'est jamais envoyée sous ce nom", async () => {
    const stockage = new StockageMemoire();
    // Written into local storage by someone else on the phone: Alice's name, no seal or another's seal.
    const plantee = (designation: string) =>
      versChangement(modifier("b1", designation), "alice", "2026-01-01T00:00:00.000Z", () => designation);
    const posees = [
      plantee("sans sceau"),
      scellerChangement(plantee("sceau de bob"), cleFileAttente("bob", "pin-bob")),
      {
        ...scellerChangement(plantee("sceau d'alice"), cleFileAttente("alice", "pin-alice")),
        record: fiche("b1", "modifiée"),
      },
    ];
    stockage.setItem(CLE_FILE, JSON.stringify(posees));
    const alice = await clientConnecte("alice", stockage);
    expect(alice.client.lire().enAttente).toBe(0);
    // Counted so that Alice knows they will not go.
    expect(alice.client.lire().nonScelles).toBe(3);
    alice.s.surMutation(() => HORS_LIGNE);
    await alice.client.muter(modifier("b2", "par Alice"));
    expect(alice.client.lire().enAttente).toBe(1);
    alice.s.surMutation(() => ({ ok: true }));
    await alice.client.synchroniser();
    expect(alice.s.envoyes.map((e) => (e.corps.record as { designation: string }).designation)).toEqual([
      "par Alice",
      "par Alice",
    ]);
    expect(alice.s.envoyes.every((e) => !("preuve" in e.corps) && !("identifiant" in e.corps))).toBe(true);
    // The planted entries stay (nothing is lost), unsent.
    expect(lireFile(stockage)).toHaveLength(3);
  });

  it("un conflit pendant le rejeu va au dialogue ; garder ma version renvoie avec force, l'autre abandonne", async () => {
    const { client, s, stockage, conflits } = await avecTroisEnAttente();
    const distant = { id: "b1", designation: "Serveur", version_enregistrement: 7 };
    s.surMutation(() => ({ ok: false, conflict: true, current: distant }));
    await client.synchroniser();
    expect(conflits).toHaveLength(3);
    expect(lireFile(stockage)).toHaveLength(0);

    s.surMutation(() => ({ ok: true }));
    s.envoyes.length = 0;
    const [premier, second] = conflits;
    expect(await client.resoudreConflit(premier, "local")).toBe(
      "Conflit résolu sur b1 (version locale conservée).",
    );
    expect(s.envoyes).toEqual([
      {
        force: true,
        corps: expect.objectContaining({ type: "upsert", base_version: 7, record: premier.local }),
      },
    ]);
    await client.resoudreConflit(second, "distant");
    expect(s.envoyes).toHaveLength(1);
  });

  it("garder ma version hors ligne échoue avec son message : le conflit et la file restent", async () => {
    const { client, s, stockage, conflits } = await clientConnecte();
    s.surMutation(() => ({ ok: false, conflict: true, current: { id: "b1", version_enregistrement: 4 } }));
    await client.muter(modifier("b1", "A"));
    s.surMutation(() => HORS_LIGNE);
    await client.muter(modifier("b1", "B"));
    await expect(client.resoudreConflit(conflits[0], "local")).rejects.toThrow("Hors ligne");
    expect(lireFile(stockage)).toHaveLength(1);
    expect(client.lire().enLigne).toBe(false);
  });

  it("« Prendre l'autre version » retire de la file les changements en attente de cette fiche", async () => {
    const { client, s, stockage, conflits } = await clientConnecte();
    s.surMutation(() => ({ ok: false, conflict: true, current: { id: "b1", version_enregistrement: 4 } }));
    await client.muter(modifier("b1", "A"));
    s.surMutation(() => HORS_LIGNE);
    await client.muter(modifier("b1", "B"));
    await client.muter(modifier("b2", "autre"));
    await client.resoudreConflit(conflits[0], "distant");
    expect(lireFile(stockage).map((e) => e.record?.id)).toEqual(["b2"]);
  });
});

describe("inactivité", () => {
  it("5 minutes sans appui déconnectent, même si les échanges continuent", async () => {
    vi.useFakeTimers();
    try {
      const { client, s, horloge } = await clientConnecte();
      client.activite();
      horloge.t += DELAI_INACTIVITE_WIFI_MS - 1;
      await client.synchroniser();
      client.verifierInactivite();
      expect(client.lire().compte).not.toBeNull();
      horloge.t += 1;
      client.verifierInactivite();
      expect(client.lire()).toMatchObject({ compte: null, message: MESSAGES_COLLABORATEUR.inactivite });
      expect(s.api.deconnexion).toHaveBeenCalledWith("t");
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    [DELAI_INACTIVITE_WIFI_MS - 1, false],
    [DELAI_INACTIVITE_WIFI_MS, true],
  ])("caché %i ms puis visible : déconnecté = %s", async (duree, deconnecte) => {
    const { client, horloge } = await clientConnecte();
    client.visibilite(true);
    horloge.t += duree;
    client.visibilite(false);
    expect(client.lire().compte === null).toBe(deconnecte);
    if (deconnecte) expect(client.lire().message).toBe(MESSAGES_COLLABORATEUR.arrierePlan);
  });
});

describe("rafraîchissement", () => {
  it("révoqué : retour à l'écran de connexion avec le message du serveur", async () => {
    const { client, s } = await clientConnecte();
    s.surSnapshot(() => ({ ok: false, revoked: true, erreur: "Session révoquée par le Propriétaire." }));
    await client.synchroniser();
    expect(client.lire()).toMatchObject({ compte: null, message: "Session révoquée par le Propriétaire." });
  });

  it("réseau coupé : hors ligne, les tables restent", async () => {
    const { client, s } = await clientConnecte();
    const avant = client.lire().tables;
    s.surSnapshot(() => ({ ok: false, reseau: true, erreur: "Réseau Wi-Fi temporairement inaccessible." }));
    await client.synchroniser();
    expect(client.lire().enLigne).toBe(false);
    expect(client.lire().tables).toBe(avant);
  });

  it("un instantané inchangé garde les mêmes tables (les écrans ne rechargent pas)", async () => {
    const { client } = await clientConnecte();
    const avant = client.lire().tables;
    await client.synchroniser();
    expect(client.lire().tables).toBe(avant);
  });

  it("une file illisible se lit comme vide", () => {
    const stockage = new StockageMemoire();
    stockage.setItem(CLE_FILE, "{pas du json");
    expect(lireFile(stockage)).toEqual([]);
    stockage.setItem(CLE_FILE, '{"a":1}');
    expect(lireFile(stockage)).toEqual([]);
  });
});
