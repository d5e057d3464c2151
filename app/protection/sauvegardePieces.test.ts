import { IDBFactory } from "fake-indexeddb";
import { catalogue, enregistrerFiche, fermerBase, genererExemples, lireFiches, lireJournal } from "../core";
import { ajouterPiece, empreinteOctets, lireOctetsPiece, toutesLesPieces } from "../pieces";
import { chiffrerSauvegarde, serialiserEnveloppe } from "./enveloppe";
import { construireChargeUtile, exporterSauvegarde, restaurerSauvegarde } from "./sauvegarde";
import { STRUCTURE_DEFAUT } from "../core/structure";

const fichiers: { nom: string; contenu: Blob }[] = [];
vi.mock("../documents", async (original) => ({
  ...(await original<typeof import("../documents")>()),
  enregistrerFichierBlob: async (nom: string, _type: string, blob: Blob) => {
    fichiers.push({ nom, contenu: blob });
    return { ok: true, chemin: `/docs/${nom}`, message: `Fichier enregistré dans : /docs/${nom}` };
  },
}));

const structure = { ...STRUCTURE_DEFAUT, nomOrganisme: "SCI Océan" };
const PHRASE = "phrase-longue";
const JPEG = Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, ...Array.from({ length: 3000 }, (_, i) => i % 251)]);
const PDF = new TextEncoder().encode("%PDF-1.7\n" + "x".repeat(5000));

async function nouvelAppareil() {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
}

async function avecPieces() {
  await genererExemples("proprietaire");
  const [bien] = await lireFiches(catalogue[0].table);
  for (const [nom, type, octets] of [
    ["etat-des-lieux.jpg", "image/jpeg", JPEG],
    ["titre.pdf", "application/pdf", PDF],
  ] as const)
    await ajouterPiece({
      table: catalogue[0].table,
      ficheId: String(bien.id),
      nom,
      type,
      octets,
      utilisateur: "proprietaire",
    });
}

/** Each attachment's description and the SHA-256 of its stored bytes, by name. */
async function etatPieces() {
  const pieces = await toutesLesPieces();
  return Object.fromEntries(
    await Promise.all(
      pieces.map(async (p) => [
        p.nom,
        { ...p, octets: await empreinteOctets((await lireOctetsPiece(p.id)) ?? new Uint8Array()) },
      ]),
    ),
  );
}

beforeEach(async () => {
  fichiers.length = 0;
  await nouvelAppareil();
});

describe("sauvegarde avec pièces jointes", () => {
  it("restaure sur un autre appareil des pièces jointes identiques octet pour octet", async () => {
    await avecPieces();
    const avant = await etatPieces();
    const fiches = await lireFiches(catalogue[0].table);
    expect(await exporterSauvegarde(structure, PHRASE, 42)).toMatchObject({ ok: true });
    const [{ nom, contenu }] = fichiers;
    expect(nom).toBe("klv-sauvegarde-42.vantro.json");
    expect(contenu).toBeInstanceOf(Blob);
    // Still one JSON value, and nothing of the files in clear.
    const texte = await contenu.text();
    expect(JSON.parse(texte)).toMatchObject({ version: 2, algorithme: "AES-256-GCM", iterations: 600000 });
    expect(texte).not.toContain("etat-des-lieux");

    await nouvelAppareil();
    const r = await restaurerSauvegarde(contenu, PHRASE, "autre");
    expect(r).toMatchObject({ tables: 6, lignes: 18 });
    expect(await lireFiches(catalogue[0].table)).toEqual(fiches);
    const apres = await etatPieces();
    expect(apres).toEqual(avant);
    expect(apres["etat-des-lieux.jpg"].octets).toBe(await empreinteOctets(JPEG));
    expect(apres["titre.pdf"].sha256).toBe(await empreinteOctets(PDF));
    // The journal came with the backup: the additions are in it, with their digests.
    const ajouts = (await lireJournal())
      .filter((e) => e.action === "AJOUT_PIECE_JOINTE")
      .map((e) => e.details);
    expect(ajouts).toEqual([
      expect.stringContaining(`sha256=${await empreinteOctets(JPEG)}`),
      expect.stringContaining(`sha256=${await empreinteOctets(PDF)}`),
    ]);
  });

  it("restaure une sauvegarde d'une version antérieure, sans pièces jointes, et garde celles de l'appareil", async () => {
    await genererExemples("proprietaire");
    // What an earlier version wrote: the envelope of the records alone.
    const ancien = serialiserEnveloppe(
      await chiffrerSauvegarde(await construireChargeUtile(structure, 0), PHRASE),
    );
    const fiches = await lireFiches(catalogue[0].table);
    await nouvelAppareil();
    await avecPieces();
    await enregistrerFiche(catalogue[0].table, { code_bien: "EN-PLUS" }, "proprietaire", false);
    const pieces = await etatPieces();
    const r = await restaurerSauvegarde(new Blob([ancien]), PHRASE, "proprietaire");
    expect(r).toMatchObject({ tables: 6, lignes: 18 });
    expect(await lireFiches(catalogue[0].table)).toEqual(fiches);
    expect(await etatPieces()).toEqual(pieces);
  });

  it("écrit une sauvegarde sans pièce jointe comme avant", async () => {
    await genererExemples("proprietaire");
    await exporterSauvegarde(structure, PHRASE, 1);
    // One JSON envelope, as every version reads it.
    expect(JSON.parse(await fichiers[0].contenu.text())).toMatchObject({ version: 1 });
  });

  it.each([
    ["une phrase secrète fausse", (t: string) => t, "autre-phrase"],
    [
      "un octet changé dans une pièce jointe",
      (t: string) => {
        const lignes = t.split("\n");
        const p = JSON.parse(lignes[1].replace(/,$/, ""));
        p.donnees = (p.donnees[0] === "A" ? "B" : "A") + p.donnees.slice(1);
        lignes[1] = JSON.stringify(p) + ",";
        return lignes.join("\n");
      },
      PHRASE,
    ],
    [
      "une pièce jointe retirée du fichier",
      (t: string) => {
        const lignes = t.split("\n");
        lignes.splice(1, 1);
        return lignes.join("\n");
      },
      PHRASE,
    ],
    [
      "deux pièces jointes échangées",
      (t: string) => {
        const lignes = t.split("\n");
        const a = JSON.parse(lignes[1].replace(/,$/, ""));
        const b = JSON.parse(lignes[2]);
        lignes[1] = JSON.stringify({ ...a, id: b.id }) + ",";
        lignes[2] = JSON.stringify({ ...b, id: a.id });
        return lignes.join("\n");
      },
      PHRASE,
    ],
  ])("refuse %s sans rien changer", async (_cas, alterer, phrase) => {
    await avecPieces();
    await exporterSauvegarde(structure, PHRASE, 1);
    const texte = await fichiers[0].contenu.text();
    await nouvelAppareil();
    await enregistrerFiche(catalogue[0].table, { code_bien: "A-GARDER" }, "proprietaire", false);
    const avant = [await lireFiches(catalogue[0].table), await etatPieces(), (await lireJournal()).length];
    await expect(restaurerSauvegarde(new Blob([alterer(texte)]), phrase, "p")).rejects.toThrow();
    expect([await lireFiches(catalogue[0].table), await etatPieces(), (await lireJournal()).length]).toEqual(
      avant,
    );
  });
});
