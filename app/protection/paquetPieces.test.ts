// Attachments in sync packages: off unless asked, carried byte for byte when asked, and a package whose
// file was altered on the way refused before anything is written.
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";
import { IDBFactory } from "fake-indexeddb";
import {
  enregistrerFiche,
  fermerBase,
  lireJournal,
  ouvrirBase,
  supprimerFiches,
  verifierJournal,
} from "../core";
import { ajouterPiece, listerPieces, lireOctetsPiece } from "../pieces";
import { construirePaquet, importerPaquetSync, messageImportPaquet, texteFichierPaquet } from "./paquetSync";

const BIENS = "biens_immobiliers";
const PDF = new TextEncoder().encode("%PDF-1.7\ntitre foncier n° 1234\n");
const JPEG = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, ...new TextEncoder().encode("photo état des lieux")]);
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 9, 9]);

let appareils: Record<"a" | "b", IDBFactory>;
beforeEach(() => {
  appareils = { a: new IDBFactory(), b: new IDBFactory() };
});

async function sur<T>(appareil: "a" | "b", corps: () => Promise<T>): Promise<T> {
  await fermerBase();
  globalThis.indexedDB = appareils[appareil];
  try {
    return await corps();
  } finally {
    await fermerBase();
  }
}

const joindre = (
  ficheId: string,
  nom: string,
  octets: Uint8Array,
  type: "application/pdf" | "image/jpeg" | "image/png",
) => ajouterPiece({ table: BIENS, ficheId, nom, type, octets, utilisateur: "proprietaire" });

/** Device a: two records with files, and a training record with one (never exported). */
async function preparerA() {
  return sur("a", async () => {
    await enregistrerFiche(BIENS, { id: "b1", code_bien: "B1" }, "proprietaire");
    await enregistrerFiche(BIENS, { id: "b2", code_bien: "B2" }, "proprietaire");
    await enregistrerFiche(BIENS, { id: "f1", code_bien: "F1" }, "proprietaire", true);
    await joindre("b1", "titre.pdf", PDF, "application/pdf");
    await joindre("b1", "facade.jpg", JPEG, "image/jpeg");
    await joindre("b2", "plan.png", PNG, "image/png");
    await joindre("f1", "exercice.png", PNG, "image/png");
  });
}

async function etatComplet() {
  const db = await ouvrirBase();
  const etat: Record<string, unknown[]> = {};
  for (const store of db.objectStoreNames) etat[store] = await db.getAll(store);
  return etat;
}

describe("pièces jointes dans les paquets de synchronisation", () => {
  it("ne les emporte pas sans qu'on le demande", async () => {
    await preparerA();
    const paquet = await sur("a", () => construirePaquet());
    expect(paquet).not.toHaveProperty("pieces_jointes");
  });

  it.each([
    ["en clair", null],
    ["chiffré", "cour de Poto-Poto"],
  ])(
    "les emporte à l'identique quand on le demande (%s), sans doublon au second import",
    async (_c, phrase) => {
      await preparerA();
      const texte = await sur("a", async () =>
        texteFichierPaquet(
          await construirePaquet(Date.now(), { pieces: true }),
          phrase,
          phrase ? 1000 : undefined,
        ),
      );
      await sur("b", async () => {
        const r = await importerPaquetSync(texte, "awa", phrase ?? undefined);
        expect(r).toMatchObject({ ajoutes: 2, pieces: 3 });
        expect(messageImportPaquet(r)).toBe(
          "Synchronisation : 2 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. 3 pièce(s) jointe(s) reçue(s).",
        );
        // Both files may carry the same millisecond, so the list is compared in name order.
        const b1 = (await listerPieces(BIENS, "b1")).sort((x, y) => x.nom.localeCompare(y.nom));
        expect(b1.map((p) => [p.nom, p.type, p.ajoute_par])).toEqual([
          ["facade.jpg", "image/jpeg", "proprietaire"],
          ["titre.pdf", "application/pdf", "proprietaire"],
        ]);
        for (const [p, attendu] of [
          [b1[0], JPEG],
          [b1[1], PDF],
          [(await listerPieces(BIENS, "b2"))[0], PNG],
        ] as const) {
          const octets = await lireOctetsPiece(p.id);
          expect(octets && bytesToHex(sha256(octets))).toBe(bytesToHex(sha256(attendu)));
          expect(p.sha256).toBe(bytesToHex(sha256(attendu)));
        }
        expect(await listerPieces(BIENS, "f1")).toEqual([]);
        const ajouts = (await lireJournal()).filter((e) => e.action === "AJOUT_PIECE_JOINTE");
        expect(ajouts.map((e) => [e.utilisateur, e.cible]).sort()).toEqual([
          ["awa", `${BIENS}:b1`],
          ["awa", `${BIENS}:b1`],
          ["awa", `${BIENS}:b2`],
        ]);
        expect((await verifierJournal()).intact).toBe(true);

        const avant = await etatComplet();
        expect((await importerPaquetSync(texte, "awa", phrase ?? undefined)).pieces).toBe(0);
        expect(await etatComplet()).toEqual(avant);
      });
    },
  );

  it("ne redonne pas de pièces à une fiche supprimée ici", async () => {
    await preparerA();
    const texte = JSON.stringify(await sur("a", () => construirePaquet(Date.now(), { pieces: true })));
    await sur("b", async () => {
      await importerPaquetSync(texte, "awa");
      await supprimerFiches(BIENS, ["b2"], "awa");
      expect((await importerPaquetSync(texte, "awa")).pieces).toBe(0);
      expect(await listerPieces(BIENS, "b2")).toEqual([]);
    });
  });

  // Another device or an earlier version may send a record whose key is a number: it is stored under that
  // number, and its files are received like those of a record keyed by text.
  it.each<[string, unknown]>([
    ["la pièce nomme la fiche en texte", "7"],
    ["la pièce nomme la fiche par un nombre", 7],
  ])("reçoit les pièces d'une fiche à clé numérique (%s)", async (_c, ficheId) => {
    await sur("a", async () => {
      await enregistrerFiche(BIENS, { id: "7", code_bien: "B7" }, "proprietaire");
      await joindre("7", "bail.pdf", PDF, "application/pdf");
    });
    const paquet = (await sur("a", () => construirePaquet(Date.now(), { pieces: true }))) as unknown as {
      tables: Record<string, Record<string, unknown>[]>;
      pieces_jointes: Record<string, unknown>[];
    };
    for (const f of paquet.tables[BIENS]) if (f.id === "7") f.id = 7;
    paquet.pieces_jointes[0].fiche_id = ficheId;
    await sur("b", async () => {
      const r = await importerPaquetSync(JSON.stringify(paquet), "awa");
      expect(r).toMatchObject({ ajoutes: 1, pieces: 1 });
      expect(await (await ouvrirBase()).getKey(BIENS, 7)).toBe(7);
      const [piece] = await listerPieces(BIENS, "7");
      expect(piece).toMatchObject({ nom: "bail.pdf", fiche_id: "7", cible: `${BIENS}:7` });
      const octets = await lireOctetsPiece(piece.id);
      expect(octets && bytesToHex(sha256(octets))).toBe(bytesToHex(sha256(PDF)));
    });
  });

  type Paquet = { pieces_jointes: Record<string, unknown>[] };
  const nommee = (p: Paquet, nom: string) => p.pieces_jointes.find((x) => x.nom === nom) ?? {};
  const b64 = (o: Uint8Array) => btoa(String.fromCharCode(...o));
  it.each<[string, (p: Paquet) => void, string]>([
    [
      "un octet changé dans un fichier",
      (p) => {
        const pdf = PDF.slice();
        pdf[12] ^= 1;
        nommee(p, "titre.pdf").contenu = b64(pdf);
      },
      "Fichier de synchronisation invalide. La pièce jointe « titre.pdf » est altérée : son SHA-256 ne correspond pas.",
    ],
    [
      "un exécutable sous le nom d'une photo",
      (p) => {
        const exe = new TextEncoder().encode("MZ\x90\x00This program cannot be run in DOS mode");
        Object.assign(nommee(p, "facade.jpg"), { contenu: b64(exe), sha256: bytesToHex(sha256(exe)) });
      },
      "Fichier de synchronisation invalide. La pièce jointe « facade.jpg » n'a pas le type annoncé.",
    ],
    [
      "une description sans empreinte",
      (p) => delete nommee(p, "plan.png").sha256,
      "Fichier de synchronisation invalide. Une pièce jointe est mal décrite.",
    ],
    [
      "une pièce d'un module inconnu",
      (p) => (nommee(p, "plan.png").table = "comptes"),
      "Fichier de synchronisation invalide. Une pièce jointe est mal décrite.",
    ],
  ])("refuse le paquet entier, sans rien écrire, pour %s", async (_c, alterer, message) => {
    await preparerA();
    const paquet = (await sur("a", () =>
      construirePaquet(Date.now(), { pieces: true }),
    )) as unknown as Paquet;
    alterer(paquet);
    await sur("b", async () => {
      await enregistrerFiche(BIENS, { id: "b9", code_bien: "B9" }, "awa");
      const avant = await etatComplet();
      await expect(importerPaquetSync(JSON.stringify(paquet), "awa")).rejects.toThrow(message);
      expect(await etatComplet()).toEqual(avant);
    });
  });
});
