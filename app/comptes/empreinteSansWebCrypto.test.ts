// Without WebCrypto (a page over plain http) the digests must be the very bytes WebCrypto gives: the main
// device compares them as text with what it stored.
import { webcrypto } from "node:crypto";
import { empreinteSecret } from "./crypto";
import type { ReponseEmpreinte } from "./empreinte.worker";
import { empreinteLogicielle, type DemandeEmpreinte } from "./pbkdf2Logiciel";

async function parWebCrypto({ secret, selHex, iterations }: DemandeEmpreinte): Promise<string> {
  const cle = await webcrypto.subtle.importKey("raw", new TextEncoder().encode(secret), "PBKDF2", false, [
    "deriveBits",
  ]);
  const bits = await webcrypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt: Buffer.from(selHex, "hex"), iterations },
    cle,
    256,
  );
  return Buffer.from(bits).toString("hex");
}

// Secrets across HMAC's 64-byte block (a longer key is hashed first), multi-byte UTF-8, and salts of
// several lengths and cases.
const CAS: [string, DemandeEmpreinte][] = [
  ["PIN, 10 000 tours", { secret: "123456", selHex: "00ff10a0b1c2d3e4f5061728394a5b6c", iterations: 10_000 }],
  [
    "accents et symbole",
    { secret: "mot de passe é€", selHex: "0102030405060708090a0b0c0d0e0f10", iterations: 1000 },
  ],
  ["emoji", { secret: "clé 🔑 Ndiaye", selHex: "ffffffffffffffffffffffffffffffff", iterations: 3 }],
  ["secret de 64 octets", { secret: "a".repeat(64), selHex: "5a5a5a5a5a5a5a5a", iterations: 2 }],
  [
    "secret de 65 octets",
    { secret: "b".repeat(65), selHex: "00000000000000000000000000000000", iterations: 2 },
  ],
  ["long secret", { secret: "ü".repeat(200), selHex: "DEADBEEFCAFEBABE0011223344556677", iterations: 1 }],
  ["un seul tour", { secret: "654321", selHex: "a1b2c3d4e5f60718293a4b5c6d7e8f90", iterations: 1 }],
];

// The worker module's global scope: one object, as the module keeps the first one it saw.
const portee: {
  onmessage: ((e: { data: DemandeEmpreinte }) => void) | null;
  postMessage: (r: ReponseEmpreinte) => void;
} = { onmessage: null, postMessage: () => undefined };

/** A stand-in for the browser's Worker that runs the real worker module and answers asynchronously. */
function installerFauxWorker(): { urls: string[] } {
  const urls: string[] = [];
  vi.stubGlobal("self", portee);
  class FauxWorker {
    onmessage: ((e: { data: ReponseEmpreinte }) => void) | null = null;
    onerror: ((e: Event) => void) | null = null;
    constructor(url: URL, options: WorkerOptions) {
      urls.push(`${url.pathname} ${options.type ?? ""}`);
    }
    postMessage(d: DemandeEmpreinte) {
      setTimeout(async () => {
        await import("./empreinte.worker");
        portee.postMessage = (r) => this.onmessage?.({ data: r });
        portee.onmessage?.({ data: d });
      });
    }
    terminate() {}
  }
  vi.stubGlobal("Worker", FauxWorker);
  return { urls };
}

describe("empreinte sans WebCrypto", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each(CAS)("%s : mêmes octets que WebCrypto, par chaque chemin", async (_cas, d) => {
    const attendu = await parWebCrypto(d);
    expect(attendu).toMatch(/^[0-9a-f]{64}$/);
    expect(empreinteLogicielle(d)).toBe(attendu);

    // No crypto.subtle and no Worker: computed on the page, yielding as it goes.
    vi.stubGlobal("crypto", { getRandomValues: webcrypto.getRandomValues.bind(webcrypto) });
    expect(await empreinteSecret(d.secret, d.selHex, d.iterations)).toBe(attendu);

    // No crypto.subtle, a Worker available: the worker module computes it.
    const { urls } = installerFauxWorker();
    expect(await empreinteSecret(d.secret, d.selHex, d.iterations)).toBe(attendu);
    expect(urls).toEqual([expect.stringMatching(/\/empreinte\.worker\.ts module$/)]);
  });

  it("le nombre de tours réel (600 000) donne aussi les octets de WebCrypto", async () => {
    const d = { secret: "initial1", selHex: "9f8e7d6c5b4a39281706f5e4d3c2b1a0", iterations: 600_000 };
    expect(empreinteLogicielle(d)).toBe(await parWebCrypto(d));
  });

  it("calcule en parallèle, un travailleur par empreinte, sans mêler les réponses", async () => {
    vi.stubGlobal("crypto", { getRandomValues: webcrypto.getRandomValues.bind(webcrypto) });
    const { urls } = installerFauxWorker();
    const demandes = CAS.slice(1, 5).map(([, d]) => d);
    const obtenues = await Promise.all(
      demandes.map((d) => empreinteSecret(d.secret, d.selHex, d.iterations)),
    );
    vi.unstubAllGlobals();
    expect(obtenues).toEqual(await Promise.all(demandes.map(parWebCrypto)));
    expect(urls).toHaveLength(demandes.length);
  });

  it("un travailleur qui ne démarre pas laisse la page calculer la même empreinte", async () => {
    vi.stubGlobal("crypto", { getRandomValues: webcrypto.getRandomValues.bind(webcrypto) });
    class WorkerRefuse {
      onerror: ((e: { preventDefault(): void }) => void) | null = null;
      postMessage() {
        setTimeout(() => this.onerror?.({ preventDefault: () => undefined }));
      }
      terminate() {}
    }
    vi.stubGlobal("Worker", WorkerRefuse);
    const [, d] = CAS[1];
    const obtenue = await empreinteSecret(d.secret, d.selHex, d.iterations);
    vi.unstubAllGlobals();
    expect(obtenue).toBe(await parWebCrypto(d));
  });

  it("une erreur de calcul dit ce qui a échoué, sans parler de réseau", async () => {
    vi.stubGlobal("crypto", { getRandomValues: webcrypto.getRandomValues.bind(webcrypto) });
    const echec = empreinteSecret("123456", "00", 0);
    await expect(echec).rejects.toMatchObject({ name: "ErreurEmpreinte" });
    await expect(echec).rejects.toThrow(/^Calcul de l'empreinte sécurisée impossible sur cet appareil : /);
  });
});
