import { IDBFactory } from "fake-indexeddb";
import {
  catalogue,
  enregistrerFiche,
  fermerBase,
  lireFiches,
  lireJournal,
  lireTombstones,
  MAX_TOMBSTONES,
  ouvrirBase,
  supprimerFiches,
  type Fiche,
  type Tombstone,
} from "../core";
import { baseNeuve, refuserPut } from "../core/outils-test";
import { enregistrerStructure, lireStructure, STRUCTURE_DEFAUT, type Structure } from "../core";
import { chiffrerSauvegarde, serialiserEnveloppe } from "./enveloppe";
import {
  construirePaquet,
  decisionStructure,
  estPaquetChiffre,
  texteFichierPaquet,
  fusionnerEnregistrements,
  importerPaquetSync,
  MESSAGES_PAQUET,
  messageImportPaquet,
  resoudreConflitPaquet,
} from "./paquetSync";

const BIENS = "biens_immobiliers";
const TRESO = "tresorerie_propriete";
const AVANT = "2026-03-01T00:00:00.000Z";
const SUPPRESSION = "2026-04-01T00:00:00.000Z";
const APRES = "2026-05-01T00:00:00.000Z";

function fiche(
  id: string,
  version: number,
  valeurs: Record<string, unknown> = {},
  modifie_le = AVANT,
): Fiche {
  return {
    id,
    code_bien: `KLV-${id}`,
    designation_bien: "Villa",
    op_uuid: `op-${id}-${version}`,
    version_enregistrement: version,
    cree_le: "2026-01-01T00:00:00.000Z",
    modifie_le,
    est_exemple: false,
    est_formation: false,
    ...valeurs,
  };
}

const tombe = (id: string, deleted_at = SUPPRESSION, table = BIENS): Tombstone => ({
  table,
  id,
  deleted_at,
  deleted_by: "autre",
});

async function poser(fiches: Fiche[], table = BIENS, tombstones?: Tombstone[]): Promise<void> {
  const db = await ouvrirBase();
  for (const f of fiches) await db.put(table, f);
  if (tombstones) await db.put("meta", { cle: "tombstones_sync", valeur: tombstones });
}

const paquet = (tables: Record<string, unknown>, tombstones: unknown[] = []) =>
  JSON.stringify({ version_format: 1, appareil_emetteur: "klv-autre", genere_le: APRES, tables, tombstones });

/** Everything the database holds, to compare before and after a refused import. */
async function etatComplet() {
  const db = await ouvrirBase();
  const etat: Record<string, unknown[]> = {};
  for (const store of db.objectStoreNames) etat[store] = await db.getAll(store);
  return etat;
}

const resume = (r: Awaited<ReturnType<typeof importerPaquetSync>>) => ({
  ajoutes: r.ajoutes,
  remplaces: r.remplaces,
  supprimes: r.supprimes,
  conflits: r.conflits.map((c) => `${c.table}:${c.id}`),
});

beforeEach(baseNeuve);
afterEach(() => vi.restoreAllMocks());

describe("fusionnerEnregistrements", () => {
  it("ajoute, remplace, signale les conflits et laisse le reste, sans rien écrire", () => {
    const locaux = [
      fiche("egal", 4),
      fiche("trace", 4),
      fiche("conflit", 4),
      fiche("ancien", 3),
      fiche("recent", 5),
    ];
    const entrants = [
      fiche("nouveau", 1),
      fiche("egal", 4),
      // Same values, written at another time by another operation (or examples loaded on both devices,
      // created at different times): nothing to settle.
      { ...fiche("trace", 4), modifie_le: APRES, op_uuid: "op-ailleurs", cree_le: APRES },
      // Same values stored in another key order: still the same content.
      Object.fromEntries(Object.entries(fiche("egal", 4)).reverse()) as Fiche,
      fiche("conflit", 4, { designation_bien: "Villa rénovée" }),
      fiche("ancien", 4),
      fiche("recent", 4),
    ];
    const r = fusionnerEnregistrements(locaux, entrants, BIENS);
    expect(r.ajoutes.map((f) => f.id)).toEqual(["nouveau"]);
    expect(r.remplaces).toEqual([fiche("ancien", 4)]);
    expect(r.conflits).toEqual([
      {
        table: BIENS,
        id: "conflit",
        local: locaux[2],
        distant: entrants[4],
        source: "paquet",
      },
    ]);
  });
});

/** A value nested `n` levels deep, as a hostile package would carry it. */
function imbrique(n: number): unknown {
  let v: unknown = "fond";
  for (let i = 0; i < n; i++) v = { v };
  return v;
}

describe("importerPaquetSync", () => {
  interface Cas {
    nom: string;
    locales?: Fiche[];
    tombesLocales?: Tombstone[];
    tables: Record<string, unknown>;
    tombstones?: Tombstone[];
    attendu: ReturnType<typeof resume>;
    ids: string[];
    tombesApres?: string[];
  }
  const AUCUN = { ajoutes: 0, remplaces: 0, supprimes: 0, conflits: [] };
  it.each<Cas>([
    {
      nom: "v4 contre v4 aux valeurs différentes : un conflit, la fiche locale reste",
      locales: [fiche("a", 4, { designation_bien: "Ici" })],
      tables: { [BIENS]: [fiche("a", 4, { designation_bien: "Là-bas" })] },
      attendu: { ...AUCUN, conflits: [`${BIENS}:a`] },
      ids: ["a"],
    },
    {
      nom: "v4 reçue contre v3 locale : remplacée telle quelle",
      locales: [fiche("a", 3)],
      tables: { [BIENS]: [fiche("a", 4, { designation_bien: "Neuve" })] },
      attendu: { ...AUCUN, remplaces: 1 },
      ids: ["a"],
    },
    {
      nom: "ne différant que par modifie_le et op_uuid : rien",
      locales: [fiche("a", 2)],
      tables: { [BIENS]: [{ ...fiche("a", 2), modifie_le: APRES, op_uuid: "autre" }] },
      attendu: AUCUN,
      ids: ["a"],
    },
    {
      nom: "pas de résurrection : supprimée ici et inchangée là-bas depuis, elle ne revient pas",
      tombesLocales: [tombe("a")],
      tables: { [BIENS]: [fiche("a", 2, {}, AVANT)] },
      attendu: AUCUN,
      ids: [],
      tombesApres: ["a"],
    },
    {
      nom: "modifiée là-bas après notre suppression : elle revient et n'est plus marquée supprimée",
      tombesLocales: [tombe("a"), tombe("b")],
      tables: { [BIENS]: [fiche("a", 3, {}, APRES)] },
      attendu: { ...AUCUN, ajoutes: 1 },
      ids: ["a"],
      tombesApres: ["b"],
    },
    {
      nom: "pas de modification perdue : un tombstone plus ancien que notre modification ne supprime pas",
      locales: [fiche("garde", 5, {}, APRES), fiche("part", 2, {}, AVANT)],
      tables: {},
      tombstones: [tombe("garde"), tombe("part"), tombe("x", SUPPRESSION, "comptes")],
      attendu: { ...AUCUN, supprimes: 1 },
      ids: ["garde"],
      tombesApres: ["garde", "part", "x"],
    },
    {
      nom: "un paquet sans tables n'applique que ses tombstones, les champs d'autre type sont ignorés",
      locales: [fiche("a", 1)],
      tables: { [BIENS]: "rien", inconnu: [{ id: "z" }] },
      tombstones: [tombe("a")],
      attendu: { ...AUCUN, supprimes: 1 },
      ids: [],
      tombesApres: ["a"],
    },
  ])("$nom", async ({ locales = [], tombesLocales, tables, tombstones = [], attendu, ids, tombesApres }) => {
    await poser(locales, BIENS, tombesLocales);
    const entrants = (Array.isArray(tables[BIENS]) ? tables[BIENS] : []) as Fiche[];
    const r = await importerPaquetSync(paquet(tables, tombstones), "awa");
    expect(resume(r)).toEqual(attendu);
    const stockees = await lireFiches(BIENS);
    expect(stockees.map((f) => f.id).sort()).toEqual(ids);
    // Written records are stored exactly as received: own id, version, op_uuid and dates.
    for (const f of stockees) {
      const recue = entrants.find((e) => e.id === f.id);
      if (attendu.ajoutes + attendu.remplaces > 0 && recue) expect(f).toEqual(recue);
    }
    if (tombesApres) expect((await lireTombstones()).map((t) => t.id)).toEqual(tombesApres);
    const journal = (await lireJournal()).map((e) => `${e.action} ${e.details}`);
    expect(journal).toEqual(attendu.supprimes > 0 ? [`SYNC_TOMBSTONES nb=${attendu.supprimes}`] : []);
  });

  it("réimporté sur l'appareil qui l'a écrit, le paquet ne change rien", async () => {
    await enregistrerFiche(BIENS, { code_bien: "KLV-1", designation_bien: "Villa" }, "awa");
    const loyer = await enregistrerFiche("locations_loyers", { reference_loyer: "LOC-1" }, "awa");
    await enregistrerFiche("locations_loyers", { ...loyer, montant_verse: 5 }, "awa");
    await supprimerFiches(BIENS, ["disparue"], "awa");
    const texte = JSON.stringify(await construirePaquet(), null, 2);
    const avant = await etatComplet();
    const r = await importerPaquetSync(texte, "awa");
    expect(messageImportPaquet(r)).toBe(
      "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.",
    );
    expect(await etatComplet()).toEqual(avant);
  });

  it("l'export laisse les fiches de formation, garde les exemples et les 2000 suppressions les plus récentes", async () => {
    await enregistrerFiche(BIENS, { id: "reel" }, "awa");
    await enregistrerFiche(BIENS, { id: "exercice" }, "awa", true);
    await poser([{ ...fiche("ex-module1-1", 1), est_exemple: true }]);
    await supprimerFiches(
      TRESO,
      Array.from({ length: 2500 }, (_, i) => `t${i}`),
      "awa",
    );
    const p = await construirePaquet(Date.parse(APRES));
    expect(Object.keys(p.tables)).toEqual(catalogue.map((m) => m.table));
    expect(p.tables[BIENS].map((f) => f.id).sort()).toEqual(["ex-module1-1", "reel"]);
    expect(p.tombstones).toHaveLength(MAX_TOMBSTONES);
    expect([p.tombstones[0].id, p.tombstones.at(-1)?.id]).toEqual(["t500", "t2499"]);
    expect([p.version_format, p.genere_le]).toEqual([1, APRES]);
    // The device's identifier is made once, then kept.
    expect(p.appareil_emetteur).toMatch(/^klv-[0-9a-f]{8}$/);
    expect((await construirePaquet()).appareil_emetteur).toBe(p.appareil_emetteur);
  });

  it("une suppression sortie des 2000 empêche toujours un ancien paquet de ramener la fiche", async () => {
    const vieux = paquet({
      [BIENS]: [fiche("t0", 1), fiche("t1", 1), fiche("t2", 2, {}, "2099-01-01T00:00:00.000Z")],
    });
    await poser([fiche("t0", 1), fiche("t1", 1), fiche("t2", 1)]);
    await supprimerFiches(BIENS, ["t0", "t1", "t2"], "awa");
    await supprimerFiches(
      BIENS,
      Array.from({ length: MAX_TOMBSTONES }, (_, i) => `autre${i}`),
      "awa",
    );
    expect((await lireTombstones()).some((t) => t.id.startsWith("t"))).toBe(false);
    // t1 is saved again here: it is no longer deleted, so the package's older copy changes nothing.
    await enregistrerFiche(BIENS, { id: "t1", designation_bien: "Revenue" }, "awa");
    const r = await importerPaquetSync(vieux, "awa");
    // t0 stays deleted; t2 was changed after its deletion on the other device, so it comes back.
    expect(resume(r)).toMatchObject({ ajoutes: 1, remplaces: 0 });
    expect((await lireFiches(BIENS)).map((f) => f.id).sort()).toEqual(["t1", "t2"]);
    expect((await importerPaquetSync(vieux, "awa")).ajoutes).toBe(0);
  });

  it("refuse ce qui n'est pas un paquet ou ne peut être appliqué, sans rien changer", async () => {
    await poser([fiche("a", 1)], BIENS, [tombe("vieille")]);
    const sauvegarde = serialiserEnveloppe(await chiffrerSauvegarde({ [BIENS]: [] }, "phrase secrète"));
    const avant = await etatComplet();
    const cas: [string, string][] = [
      ["pas du JSON", MESSAGES_PAQUET.invalide],
      [sauvegarde, MESSAGES_PAQUET.pasUnPaquet],
      ["[1, 2]", MESSAGES_PAQUET.pasUnPaquet],
      ['{"application": "com.vantro.logivo"}', MESSAGES_PAQUET.pasUnPaquet],
      [
        paquet({ [BIENS]: [fiche("b", 1), { designation_bien: "sans id" }] }, [tombe("a")]),
        MESSAGES_PAQUET.invalide,
      ],
      [paquet({ [BIENS]: [fiche("b", 1), null] }), MESSAGES_PAQUET.invalide],
      // A value with methods of its own, and a record nested 600 levels deep, never reach the store.
      [
        paquet({ [BIENS]: [{ ...fiche("b", 1), quantite_stock: { toString: 0 } }] }),
        "Fichier de synchronisation invalide. Fiche refusée (« Biens, lots et titres fonciers », fiche b) : le champ « Unités / Lots » contient une valeur composée",
      ],
      [
        paquet({ [BIENS]: [{ ...fiche("b", 1), observations: imbrique(600) }] }),
        "le champ « Titre foncier et détails » contient une valeur composée",
      ],
      [
        paquet({}, [{ ...tombe("a"), id: imbrique(600) }]),
        "Suppression refusée : « id » n'est pas un texte.",
      ],
    ];
    for (const [texte, message] of cas) {
      await expect(importerPaquetSync(texte, "awa")).rejects.toThrow(message);
    }
    expect(await etatComplet()).toEqual(avant);
  });

  it("un échec d'écriture en cours d'import laisse la base exactement comme avant", async () => {
    await poser([fiche("a", 1), fiche("b", 1)], BIENS, [tombe("vieille")]);
    const avant = await etatComplet();
    refuserPut("boum", () => {
      throw new DOMException("Écriture refusée", "DataError");
    });
    // Tombstones applied, one store written, then the last store fails.
    const texte = paquet(
      { [BIENS]: [fiche("a", 2), fiche("nouvelle", 1)], [TRESO]: [fiche("ok", 1), fiche("boum", 1)] },
      [tombe("b", APRES)],
    );
    await expect(importerPaquetSync(texte, "awa")).rejects.toThrow(MESSAGES_PAQUET.invalide);
    expect(await etatComplet()).toEqual(avant);
  });
});

describe("paquet chiffré et profil de l'entreprise", () => {
  // Few iterations keep the test quick; the envelope and its reading are the backup's own.
  const ITERATIONS = 1000;
  const PHRASE = "cour de Poto-Poto";
  const profil: Structure = {
    ...STRUCTURE_DEFAUT,
    niveaux: [],
    nomOrganisme: "SCI Mabiala",
    signataireNom: "Jean Mabiala",
    logoDataUrl: "data:image/png;base64,AAAA",
  };

  /** A package written by another device: one property, one deletion, its profile. */
  async function paquetAutreAppareil(phrase: string | null) {
    await enregistrerStructure(profil, "autre");
    await poser([fiche("chez-lui", 1)], BIENS);
    await supprimerFiches(BIENS, ["a"], "autre");
    const texte = await texteFichierPaquet(await construirePaquet(), phrase, ITERATIONS);
    await baseNeuve();
    await poser([fiche("a", 1)]);
    return texte;
  }

  it("chiffré, il ne montre rien en clair et ne s'importe qu'avec sa phrase : une mauvaise ne change rien", async () => {
    const texte = await paquetAutreAppareil(PHRASE);
    expect(estPaquetChiffre(texte)).toBe(true);
    expect(texte).not.toContain("KLV-chez-lui");
    expect(texte).not.toContain("SCI Mabiala");
    const avant = await etatComplet();
    for (const [phrase, message] of [
      [undefined, MESSAGES_PAQUET.phraseRequise],
      ["cour de Poto-Poto ", MESSAGES_PAQUET.phraseIncorrecte],
    ] as const) {
      await expect(importerPaquetSync(texte, "awa", phrase)).rejects.toThrow(message);
      expect(await etatComplet()).toEqual(avant);
    }
    const r = await importerPaquetSync(texte, "awa", PHRASE);
    expect(resume(r)).toEqual({ ajoutes: 1, remplaces: 0, supprimes: 1, conflits: [] });
    expect((await lireFiches(BIENS)).map((f) => f.id)).toEqual(["chez-lui"]);
    expect(r.structure).toMatchObject({ nomOrganisme: "SCI Mabiala", logoDataUrl: profil.logoDataUrl });
  });

  it("un paquet en clair, d'une version antérieure sans profil, s'importe toujours", async () => {
    const texte = await paquetAutreAppareil(null);
    expect(estPaquetChiffre(texte)).toBe(false);
    const ancien = JSON.parse(texte) as Record<string, unknown>;
    delete ancien.structure;
    const r = await importerPaquetSync(JSON.stringify(ancien), "awa");
    expect(resume(r)).toEqual({ ajoutes: 1, remplaces: 0, supprimes: 1, conflits: [] });
    expect(r.structure).toBeUndefined();
    expect(decisionStructure(await lireStructure(), r.structure)).toBe("rien");
  });

  it("le profil du paquet est pris quand celui de l'appareil est encore celui par défaut, sinon demandé", () => {
    const defaut: Structure = { ...STRUCTURE_DEFAUT, niveaux: [] };
    const autre: Structure = { ...profil, nomOrganisme: "Agence Bakala", logoDataUrl: undefined };
    const cas: [string, Structure, Structure | undefined, string][] = [
      ["appareil neuf", defaut, profil, "prendre"],
      ["appareil neuf, seul le pays changé", { ...defaut, paysCode: "SN" }, profil, "prendre"],
      ["profil déjà rempli", autre, profil, "demander"],
      ["même profil", profil, { ...profil }, "rien"],
      ["paquet sans profil", defaut, undefined, "rien"],
      ["paquet au profil par défaut", autre, defaut, "rien"],
    ];
    for (const [nom, locale, entrante, attendue] of cas)
      expect([nom, decisionStructure(locale, entrante)]).toEqual([nom, attendue]);
  });
});

describe("resoudreConflitPaquet", () => {
  const appareils = { a: new IDBFactory(), b: new IDBFactory() };
  async function sur(appareil: keyof typeof appareils): Promise<void> {
    await fermerBase();
    globalThis.indexedDB = appareils[appareil];
  }

  it("garder la version locale v4 contre v4 stocke une v5 que le paquet suivant porte sur l'autre appareil", async () => {
    await sur("a");
    await poser([fiche("f", 4, { designation_bien: "Version A" })]);
    const deA = JSON.stringify(await construirePaquet());
    await sur("b");
    await poser([fiche("f", 4, { designation_bien: "Version B" })]);
    const { conflits } = await importerPaquetSync(deA, "awa");
    expect(conflits).toHaveLength(1);

    const message = await resoudreConflitPaquet(conflits[0], "local", { utilisateur: "awa" });
    expect(message).toBe("Conflit résolu sur f (version locale conservée).");
    const [gardee] = await lireFiches(BIENS);
    expect(gardee).toMatchObject({ designation_bien: "Version B", version_enregistrement: 5 });
    expect(gardee.op_uuid).not.toBe("op-f-4");
    expect(gardee.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect((await lireJournal()).map((e) => `${e.action} ${e.cible} ${e.details}`)).toEqual([
      `CONFLIT_RESOLU_LOCAL ${BIENS}:f version=5`,
    ]);
    const deB = JSON.stringify(await construirePaquet());

    await sur("a");
    expect(resume(await importerPaquetSync(deB, "awa"))).toMatchObject({ remplaces: 1, conflits: [] });
    expect(await lireFiches(BIENS)).toEqual([gardee]);
  });

  it("prendre la version distante la stocke au-dessus des deux versions, 1 comptant pour une version absente", async () => {
    const local = fiche("0123456789abcdef", 2);
    const { version_enregistrement: _, ...distant } = fiche("0123456789abcdef", 1, {
      designation_bien: "Là",
    });
    const message = await resoudreConflitPaquet(
      { table: BIENS, id: local.id, local, distant, source: "paquet" },
      "distant",
      { utilisateur: "awa" },
    );
    expect(message).toBe("Conflit résolu sur 0123456789 (version distante appliquée).");
    expect(await lireFiches(BIENS)).toEqual([
      expect.objectContaining({ designation_bien: "Là", version_enregistrement: 3 }),
    ]);
    expect((await lireJournal()).at(-1)?.action).toBe("CONFLIT_RESOLU_DISTANT");
  });
});
