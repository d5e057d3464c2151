// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { detecter, type IndicesPage } from "./detection";
import type { Fiche } from "../core";
import { verifierEncaissement } from "../loyers";
import { superposerFile, versChangement, type ChangementFile } from "./fileAttente";
import { CLE_JETON, creerApiWifi, libelleAppareil, MESSAGES_RESEAU } from "./requetesWifi";

const json = (statut: number, corps: unknown, type = "application/json; charset=utf-8") =>
  new Response(typeof corps === "string" ? corps : JSON.stringify(corps), {
    status: statut,
    headers: { "Content-Type": type },
  });

afterEach(() => sessionStorage.clear());

describe("détection", () => {
  const page = (p: Partial<IndicesPage>): IndicesPage => ({
    invite: "",
    cheminRejoindre: false,
    marqueur: false,
    hoteNatif: false,
    ...p,
  });
  const INFO = {
    mode_principal: true,
    app_nom: "VANTRO",
    app_version: "2",
    structure_nom: "SCI",
    revision: 4,
  };

  it.each([
    ["hôte natif sans lien : pas de requête", page({ hoteNatif: true, marqueur: true }), null, false],
    [
      "hôte natif ouvert sur le lien d'invitation",
      page({ hoteNatif: true, invite: "004217" }),
      json(200, INFO),
      true,
    ],
    ["page ordinaire sans marqueur ni lien", page({}), null, false],
    ["marqueur et serveur maître", page({ marqueur: true }), json(200, INFO), true],
    [
      "marqueur, serveur qui n'est pas maître",
      page({ marqueur: true }),
      json(200, { mode_principal: false }),
      false,
    ],
    [
      "chemin de jonction, info en erreur",
      page({ cheminRejoindre: true }),
      json(500, "panne", "text/plain"),
      true,
    ],
    ["marqueur, info qui répond du HTML", page({ marqueur: true }), json(200, "<html>", "text/html"), false],
    [
      "lien d'invitation, info qui répond du HTML",
      page({ invite: "1" }),
      json(200, "<html>", "text/html"),
      false,
    ],
    ["marqueur, réseau coupé", page({ marqueur: true }), "reseau", false],
    ["lien d'invitation, réseau coupé", page({ invite: "004217" }), "reseau", true],
    ["marqueur, JSON illisible", page({ marqueur: true }), json(200, "{", "application/json"), false],
  ] as const)("%s", async (_cas, indices, reponse, attendu) => {
    let appels = 0;
    const d = await detecter(indices, () => {
      appels++;
      return Promise.resolve(reponse === "reseau" ? null : reponse);
    });
    expect(d.collaborateur).toBe(attendu);
    if (reponse === null) expect(appels).toBe(0);
    if (attendu && reponse && reponse !== "reseau" && reponse.ok && indices.marqueur)
      expect(d.info?.structure_nom).toBe("SCI");
  });
});

describe("envoi d'un changement : réponse selon le statut", () => {
  it.each([
    ["200", json(200, { ok: true, revision: 3 }), { ok: true, revision: 3 }],
    [
      "401",
      json(401, { ok: false, erreur: "Session révoquée par le Propriétaire." }),
      { ok: false, revoked: true, erreur: "Session révoquée par le Propriétaire." },
    ],
    ["401 sans message", json(401, {}), { revoked: true, erreur: MESSAGES_RESEAU.mutationRevoquee }],
    ["403", json(403, { ok: false, erreur: "Rôle Lecteur" }), { ok: false, erreur: "Rôle Lecteur" }],
    ["403 sans message", json(403, {}), { ok: false, erreur: MESSAGES_RESEAU.mutationRole }],
    [
      "409",
      json(409, { ok: false, erreur: "Conflit", current: { id: "a" }, revision: 9 }),
      { ok: false, conflict: true, current: { id: "a" }, revision: 9, erreur: "Conflit" },
    ],
    [
      "400",
      json(400, { ok: false, erreur: "Enregistrement manquant." }),
      { ok: false, erreur: "Enregistrement manquant." },
    ],
    ["page HTML", json(502, "<html>Bad gateway</html>", "text/html"), { offline: true }],
    ["réseau coupé", "reseau", { ok: false, offline: true, erreur: MESSAGES_RESEAU.mutationHorsLigne }],
  ] as const)("%s", async (_cas, reponse, attendu) => {
    const envois: RequestInit[] = [];
    const api = creerApiWifi((_url, init) => {
      envois.push(init ?? {});
      return reponse === "reseau"
        ? Promise.reject(new TypeError("Failed to fetch"))
        : Promise.resolve(reponse.clone());
    });
    expect(
      await api.mutation("jeton", { op_uuid: "u", type: "delete", table: "t", id: "x" }, false),
    ).toMatchObject(attendu);
    const entetes = envois[0].headers as Record<string, string>;
    expect(entetes["Content-Type"]).toBe("application/json");
    expect(entetes.Authorization).toBe("Bearer jeton");
    expect(JSON.parse(String(envois[0].body))).toMatchObject({ force: false, op_uuid: "u" });
  });

  it("lecture de l'instantané : revalidée par le navigateur, 401/403 révoquent, réseau coupé hors ligne", async () => {
    const init: RequestInit[] = [];
    let reponse: Response | null = json(403, { ok: false });
    const api = creerApiWifi((_u, i) => {
      init.push(i ?? {});
      return reponse ? Promise.resolve(reponse) : Promise.reject(new TypeError("x"));
    });
    expect(await api.snapshot("j")).toEqual({
      ok: false,
      revoked: true,
      erreur: MESSAGES_RESEAU.snapshotRevoque,
    });
    expect(init[0].cache).toBe("no-cache");
    reponse = null;
    expect(await api.snapshot("j")).toMatchObject({ ok: false, erreur: MESSAGES_RESEAU.snapshotReseau });
  });

  it("connexion : le jeton est gardé dans la session de l'onglet avant de répondre", async () => {
    const api = creerApiWifi(() => Promise.resolve(json(200, { ok: true, token: "abc", compte: {} })));
    await api.connecter({});
    expect(sessionStorage.getItem(CLE_JETON)).toBe("abc");
  });
});

describe("superposition de la file sur l'instantané", () => {
  const e = (p: Partial<ChangementFile>): ChangementFile =>
    versChangement(
      { type: "upsert", table: "biens_immobiliers", ...p },
      "alice",
      "2026-01-01T00:00:00.000Z",
      () => "u",
    );

  it("une modification remplace, une création passe en tête, une suppression retire ; dans l'ordre de la file", () => {
    const instantane = {
      biens_immobiliers: [
        { id: "a", nom: "A" },
        { id: "b", nom: "B" },
      ],
      inconnue: [{ id: "z" }],
    };
    const tables = superposerFile(instantane, [
      e({ record: { id: "b", nom: "B2" } }),
      e({ record: { id: "n", nom: "Nouveau" } }),
      e({ type: "delete", id: "a" }),
      e({ record: { id: "b", nom: "B3" } }),
    ]);
    // Computed fields are recomputed as the main device will (no units, no value here).
    expect(tables.biens_immobiliers).toEqual([
      { id: "n", nom: "Nouveau", valeur_stock: 0 },
      { id: "b", nom: "B3", valeur_stock: 0 },
    ]);
    expect(tables.locations_loyers).toEqual([]);
    expect(tables).not.toHaveProperty("inconnue");
    // The snapshot itself is left as it was.
    expect(instantane.biens_immobiliers[1]).toEqual({ id: "b", nom: "B" });
  });

  it("un loyer encaissé hors ligne en deux fois se lit « Payé » sans arriéré, comme l'appareil maître le calculera", () => {
    const quittance = {
      id: "q1",
      reference_loyer: "LOC-1",
      quantite: 1,
      prix_unitaire: 100000,
      montant_total: 100000,
      montant_verse: 0,
      reste_a_payer: 100000,
      statut: "À encaisser",
      version_enregistrement: 3,
    };
    const instantane = { locations_loyers: [quittance] };
    const file: ChangementFile[] = [];
    const etats: unknown[][] = [];
    for (const montant of [75000, 25000]) {
      const courante = superposerFile(instantane, file).locations_loyers[0] as unknown as Fiche;
      const v = verifierEncaissement(
        courante,
        { montant, date: "05/03/2026", mode: "Espèces", mouvement: false },
        "FCFA",
      );
      if (!v.ok) throw new Error("encaissement refusé");
      file.push({ ...e({ record: v.fiche, base_version: 3 }), table: "locations_loyers" });
      const apres = superposerFile(instantane, file).locations_loyers[0];
      etats.push([apres.montant_verse, apres.reste_a_payer, apres.statut]);
    }
    expect(etats).toEqual([
      [75000, 25000, "Partiel"],
      [100000, 0, "Payé"],
    ]);
  });

  it("garde l'op_uuid de la fiche et l'ordre des membres", () => {
    const c = versChangement(
      { type: "upsert", table: "t", record: { id: "a", op_uuid: "op-a" }, base_version: 2 },
      "alice",
      "2026-01-01T00:00:00.000Z",
      () => "neuf",
    );
    expect(Object.keys(c)).toEqual([
      "op_uuid",
      "type",
      "table",
      "record",
      "base_version",
      "cree_le",
      "identifiant",
    ]);
    expect(c.op_uuid).toBe("op-a");
  });
});

it.each([
  ["Mozilla/5.0 (Linux; Android 14)", "Téléphone / Tablette Android"],
  ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)", "iPhone / iPad"],
  ["Mozilla/5.0 (Windows NT 10.0)", "Ordinateur Windows"],
  ["Mozilla/5.0 (Macintosh; Intel Mac OS X)", "Ordinateur Mac"],
  ["curl/8", "Navigateur collaborateur"],
])("libellé d'appareil de %s", (ua, libelle) => expect(libelleAppareil(ua)).toBe(libelle));
