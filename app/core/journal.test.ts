import { createHash } from "node:crypto";
import { ouvrirBase, STORE_JOURNAL } from "./base";
import {
  contenuChaine,
  HASH_GENESE,
  journaliser,
  lireJournal,
  lireJournalRecent,
  sha256Hex,
  sha256HexSync,
  servirVerification,
  texteVerification,
  verifierJournal,
  verifierJournalEnArrierePlan,
  type MessageVerification,
} from "./journal";
import { baseNeuve } from "./outils-test";
import type { EntreeJournal } from "./types";

const sha256Node = (texte: string) => createHash("sha256").update(texte, "utf8").digest("hex");

async function ecrireBrut(entree: EntreeJournal): Promise<void> {
  await (await ouvrirBase()).put(STORE_JOURNAL, entree);
}

async function journaliserSerie(n: number): Promise<EntreeJournal[]> {
  const entrees: EntreeJournal[] = [];
  for (let i = 0; i < n; i++)
    entrees.push(await journaliser("proprietaire", "MAJ_PARAMETRES", "structure", `n${i}`));
  return entrees;
}

beforeEach(baseNeuve);
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("sha256Hex", () => {
  it.each(["", "abc", "Chaîne | accentuée 🏠"])(
    "donne le SHA-256 hexadécimal de %j, en synchrone comme en WebCrypto",
    async (texte) => {
      expect(await sha256Hex(texte)).toBe(sha256Node(texte));
      expect(sha256HexSync(texte)).toBe(sha256Node(texte));
    },
  );
});

describe("journaliser", () => {
  it("ouvre la chaîne sur 64 zéros et chaîne chaque entrée à la précédente", async () => {
    expect(await verifierJournal()).toEqual({ intact: true, total: 0 });
    expect(texteVerification(await verifierJournal())).toBe("Chaîne SHA-256 intacte (0 entrées).");

    const [premiere, seconde] = [
      await journaliser("proprietaire", "INITIALISATION", "appareil_maitre", "Cabinet Ngoma | Fils"),
      await journaliser("gestion1", "MAJ_PARAMETRES", "structure|x", "a|b"),
    ];
    expect(premiere.hash_precedent).toBe(HASH_GENESE);
    expect(premiere.horodatage).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    expect(premiere.hash_courant).toBe(
      sha256Node(
        `${HASH_GENESE}|${premiere.horodatage}|proprietaire|INITIALISATION|appareil_maitre|Cabinet Ngoma | Fils`,
      ),
    );
    expect(seconde.hash_precedent).toBe(premiere.hash_courant);
    expect(seconde.hash_courant).toBe(
      sha256Node(`${premiere.hash_courant}|${seconde.horodatage}|gestion1|MAJ_PARAMETRES|structure|x|a|b`),
    );
    expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
  });

  it("garde l'ordre d'insertion des entrées d'une même milliseconde (horloge figée)", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-11-05T08:30:00.000Z"));
    const ecrites = await journaliserSerie(40);
    expect(new Set(ecrites.map((e) => e.horodatage)).size).toBe(1);
    expect((await lireJournal()).map((e) => e.details)).toEqual(ecrites.map((e) => e.details));
    expect(await verifierJournal()).toEqual({ intact: true, total: 40 });
    const recentes = await lireJournalRecent(5);
    expect(recentes.map((e) => e.details)).toEqual(["n39", "n38", "n37", "n36", "n35"]);
  });

  it("lit la chaîne par lots sans couper les entrées d'une même milliseconde", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const ecrites: EntreeJournal[] = [];
    for (const [instant, nombre] of [
      ["08:30:00.001", 7],
      ["08:30:00.002", 3],
      ["08:30:00.003", 12],
      ["08:30:00.004", 1],
    ] as const) {
      vi.setSystemTime(new Date(`2026-11-05T${instant}Z`));
      ecrites.push(...(await journaliserSerie(nombre)));
    }
    for (const taille of [1, 4, 5, 23, 100]) {
      expect((await lireJournal(taille)).map((e) => e.id)).toEqual(ecrites.map((e) => e.id));
    }
    expect(await verifierJournal()).toEqual({ intact: true, total: 23 });
  });

  it("ne place jamais une entrée avant la précédente quand l'horloge recule", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-11-05T08:30:00.000Z"));
    await journaliser("proprietaire", "MAJ_PARAMETRES", "structure", "avant");
    vi.setSystemTime(new Date("2026-11-05T08:00:00.000Z"));
    const apres = await journaliser("proprietaire", "MAJ_PARAMETRES", "structure", "après");
    expect(apres.horodatage).toBe("2026-11-05T08:30:00.000Z");
    expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
  });

  it("sérialise des ajouts lancés ensemble", async () => {
    await Promise.all(
      Array.from({ length: 25 }, (_, i) =>
        journaliser("proprietaire", "MAJ_PARAMETRES", "structure", `p${i}`),
      ),
    );
    const entrees = await lireJournal();
    expect(new Set(entrees.map((e) => e.hash_precedent)).size).toBe(25);
    expect(await verifierJournal()).toEqual({ intact: true, total: 25 });
  });

  it("écrit dans la transaction de l'appelant, qui l'annule avec le reste", async () => {
    const db = await ouvrirBase();
    const tx = db.transaction([STORE_JOURNAL, "parametres"], "readwrite");
    await journaliser("proprietaire", "MAJ_PARAMETRES", "structure", "x", tx);
    tx.abort();
    await tx.done.catch(() => undefined);
    expect(await lireJournal()).toEqual([]);
  });
});

describe("verifierJournal", () => {
  it.each<keyof EntreeJournal>([
    "utilisateur",
    "action",
    "cible",
    "details",
    "hash_precedent",
    "hash_courant",
  ])("signale la position d'une entrée dont %s a été modifié", async (champ) => {
    const entrees = await journaliserSerie(5);
    await ecrireBrut({ ...entrees[2], [champ]: "0".repeat(63) + "1" });
    const r = await verifierJournal();
    expect(r).toEqual({ intact: false, total: 5, anomalieIndex: 2 });
    expect(texteVerification(r)).toBe("Anomalie détectée à l'index 2.");
  });

  it("signale la place d'une entrée supprimée, mais pas la suppression des plus récentes", async () => {
    const entrees = await journaliserSerie(5);
    const db = await ouvrirBase();
    await db.delete(STORE_JOURNAL, entrees[4].id);
    await db.delete(STORE_JOURNAL, entrees[3].id);
    expect(await verifierJournal()).toEqual({ intact: true, total: 3 });
    await db.delete(STORE_JOURNAL, entrees[1].id);
    expect(await verifierJournal()).toEqual({ intact: false, total: 2, anomalieIndex: 1 });
  });

  it("vérifie de même hors contexte sécurisé, sans la cryptographie de la plateforme", async () => {
    const entrees = await journaliserSerie(4);
    vi.spyOn(crypto, "subtle", "get").mockReturnValue(undefined as unknown as SubtleCrypto);
    expect(await sha256Hex("abc")).toBe(sha256Node("abc"));
    expect(await verifierJournal()).toEqual({ intact: true, total: 4 });
    await ecrireBrut({ ...entrees[3], details: "modifié" });
    expect(await verifierJournal()).toEqual({ intact: false, total: 4, anomalieIndex: 3 });
  });

  it("signale une empreinte réécrite en majuscules ou remplacée par un nombre", async () => {
    const entrees = await journaliserSerie(3);
    await ecrireBrut({ ...entrees[1], hash_courant: entrees[1].hash_courant.toUpperCase() });
    expect(await verifierJournal()).toEqual({ intact: false, total: 3, anomalieIndex: 1 });
    await ecrireBrut({ ...entrees[1], hash_courant: 7 as unknown as string });
    expect(await verifierJournal()).toEqual({ intact: false, total: 3, anomalieIndex: 1 });
  });

  /** Entries chained by hand: any id, any timestamp, each digest right. */
  const chaineALaMain = (elements: [unknown, string][]): EntreeJournal[] => {
    let precedent = HASH_GENESE;
    return elements.map(([id, horodatage], i) => {
      const sansHash = {
        id: id as string,
        horodatage,
        utilisateur: "proprietaire",
        action: "MAJ_PARAMETRES",
        cible: "structure",
        details: `n${i}`,
        hash_precedent: precedent,
        sequence: i + 1,
      };
      precedent = sha256Node(contenuChaine(sansHash));
      return { ...sansHash, hash_courant: precedent };
    });
  };

  it("vérifie une chaîne dont les clés sont de tout genre, et la situe quand ses liens contredisent l'ordre", async () => {
    // Ids of older journals: numbers, texts before, between and after the random ones.
    const ids: unknown[] = [7, -1, "ANCIEN", "zz-dernier", "00", "ff", "80", "7f-x", 0.5, "a"];
    const instants = ids.map((_, i) => `2026-11-05T08:30:00.${String(i).padStart(3, "0")}Z`);
    for (const e of chaineALaMain(ids.map((id, i) => [id, instants[i]]))) await ecrireBrut(e);
    const progression: [number, number][] = [];
    expect(await verifierJournal((v, t) => progression.push([v, t]))).toEqual({ intact: true, total: 10 });
    expect(progression.at(-1)).toEqual([10, 10]);

    // Links whole but the second entry dated before the first (a clock set back, entries rewritten):
    // in chain order the first entry already breaks it.
    await baseNeuve();
    const [a, b] = chaineALaMain([
      ["a", "2026-11-05T08:30:00.500Z"],
      ["b", "2026-11-05T08:30:00.100Z"],
    ]);
    await ecrireBrut(a);
    await ecrireBrut(b);
    expect(await verifierJournal()).toEqual({ intact: false, total: 2, anomalieIndex: 0 });
  });

  it("signale une entrée insérée au milieu de la chaîne", async () => {
    const entrees = await journaliserSerie(3);
    await ecrireBrut({
      ...entrees[1],
      id: "intrus",
      sequence: (entrees[1].sequence ?? 0) + 0.5,
      details: "faux",
    });
    expect(await verifierJournal()).toMatchObject({ intact: false, anomalieIndex: 2 });
  });
});

/**
 * A worker run in this process: the page's side and the worker's side of `servirVerification` talk
 * through messages delivered later, as between threads. `charge` false: the worker fails to load.
 */
function travailleurEnMemoire(charge = true) {
  const cote: { onmessage?: (e: { data: MessageVerification }) => void; onerror?: (e: Event) => void } = {};
  const demandes: ((e: { data: unknown }) => void)[] = [];
  const envoyes: string[] = [];
  if (charge)
    servirVerification({
      addEventListener: (_type, ecouteur) => demandes.push(ecouteur),
      postMessage: (data) => {
        envoyes.push(data.type);
        setTimeout(() => cote.onmessage?.({ data }));
      },
    });
  const travailleur = Object.assign(cote, {
    envoyes,
    terminate: vi.fn(),
    postMessage: (data: unknown) =>
      setTimeout(() => {
        if (!charge) cote.onerror?.(new Event("error", { cancelable: true }));
        for (const d of demandes) d({ data });
      }),
  });
  return travailleur;
}

describe("verifierJournalEnArrierePlan", () => {
  it.each([
    ["dans le travailleur", true],
    ["sur la page quand le travailleur ne se charge pas", false],
  ])("situe une entrée modifiée %s et rapporte sa progression", async (_cas, charge) => {
    const entrees = await journaliserSerie(5);
    const progression: [number, number][] = [];
    const travailleur = travailleurEnMemoire(charge);
    const creer = () => travailleur as unknown as Worker;
    expect(await verifierJournalEnArrierePlan((v, t) => progression.push([v, t]), creer)).toEqual({
      intact: true,
      total: 5,
    });
    expect(progression).toEqual([[5, 5]]);
    expect(travailleur.terminate).toHaveBeenCalled();
    // Checked by the worker when it loads, by the page otherwise.
    expect(travailleur.envoyes).toEqual(charge ? ["progression", "resultat"] : []);

    await ecrireBrut({ ...entrees[3], details: "modifié" });
    expect(
      await verifierJournalEnArrierePlan(undefined, () => travailleurEnMemoire(charge) as unknown as Worker),
    ).toEqual({
      intact: false,
      total: 5,
      anomalieIndex: 3,
    });
  });

  it("vérifie sur la page là où il n'y a pas de travailleurs", async () => {
    const entrees = await journaliserSerie(2);
    await ecrireBrut({ ...entrees[0], hash_courant: "f".repeat(64) });
    expect(typeof Worker).toBe("undefined");
    expect(await verifierJournalEnArrierePlan()).toEqual({ intact: false, total: 2, anomalieIndex: 0 });
  });
});

describe("lireJournalRecent", () => {
  it("lit les 80 entrées les plus récentes, la plus récente d'abord", async () => {
    const entrees = await journaliserSerie(85);
    const recentes = await lireJournalRecent();
    expect(recentes).toHaveLength(80);
    expect(recentes[0]).toEqual(entrees[84]);
    expect(recentes[79]).toEqual(entrees[5]);
  });
});
