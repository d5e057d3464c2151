import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";
import { lireJournal, verifierJournal } from "../core";
import { baseNeuve } from "../core/outils-test";
import { TAILLE_MAX_PIECE, typeParOctets } from "./controle";
import { ajouterFichier, type FichierChoisi } from "./operations";
import { preparerPiece, tailleReduite, type OutilImage } from "./reduction";
import {
  espacePieces,
  listerPieces,
  lireOctetsPiece,
  renommerPiece,
  supprimerPiece,
  toutesLesPieces,
} from "./stockage";

const octets = (...parties: (number[] | string)[]) =>
  new Uint8Array(parties.flatMap((p) => (typeof p === "string" ? [...p].map((c) => c.charCodeAt(0)) : p)));

const JPEG = octets([0xff, 0xd8, 0xff, 0xe0], "JFIF-corps");
const PNG = octets([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "IHDR-corps");
const WEBP = octets("RIFF", [0x10, 0, 0, 0], "WEBPVP8 corps");
const PDF = octets("%PDF-1.7\n1 0 obj\n");
const ELF = octets([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1], "executable");
const EXE = octets("MZ", [0x90, 0], "This program cannot be run in DOS mode");

const hex = (o: Uint8Array) => bytesToHex(sha256(o));

/** A chosen file that records whether its bytes were read. */
function fichier(nom: string, contenu: Uint8Array, taille = contenu.length) {
  const f = { nom, taille, lu: false } as FichierChoisi & { lu: boolean };
  f.lire = async () => {
    f.lu = true;
    return contenu;
  };
  return f;
}

/** A drawing tool for images of a given size; remembers what it was asked to draw. */
function outil(largeur: number, hauteur: number, sortie: Uint8Array = JPEG) {
  const demandes: unknown[] = [];
  const o: OutilImage = {
    mesurer: async () => ({ largeur, hauteur }),
    redimensionner: async (_o, type, taille) => {
      demandes.push({ type, ...taille });
      return sortie;
    },
  };
  return { o, demandes };
}

const cible = { table: "biens_immobiliers", ficheId: "b1", utilisateur: "proprietaire" };

beforeEach(baseNeuve);

describe("types reconnus par leurs octets", () => {
  it.each([
    [JPEG, "image/jpeg"],
    [PNG, "image/png"],
    [WEBP, "image/webp"],
    [PDF, "application/pdf"],
    [ELF, null],
    [EXE, null],
    [octets("RIFF", [0, 0, 0, 0], "WAVEfmt "), null],
    [octets([0xff, 0xd8]), null],
    [octets("<html>%PDF-"), null],
  ])("%#", (o, attendu) => {
    expect(typeParOctets(o)).toBe(attendu);
  });
});

describe("ajout d'une pièce jointe", () => {
  it.each([
    [
      "un exécutable renommé en photo",
      fichier("photo-chantier.jpg", EXE),
      "Type de fichier refusé : « photo-chantier.jpg » n'est ni une image JPEG, PNG ou WebP, ni un PDF. Rien n'a été ajouté.",
      true,
    ],
    [
      "un programme renommé en PDF",
      fichier("avis.pdf", ELF),
      "Type de fichier refusé : « avis.pdf » n'est ni une image JPEG, PNG ou WebP, ni un PDF. Rien n'a été ajouté.",
      true,
    ],
    [
      "un fichier de 11 Mo",
      fichier("scan.pdf", PDF, 11 * 1024 * 1024),
      "Fichier trop volumineux : « scan.pdf » fait 11,0 Mo, une pièce jointe ne peut dépasser 10 Mo. Rien n'a été ajouté.",
      false,
    ],
    [
      "un fichier vide",
      fichier("vide.png", new Uint8Array()),
      "Le fichier « vide.png » est vide. Rien n'a été ajouté.",
      false,
    ],
  ])("refuse %s en français et ne stocke rien", async (_cas, f, message, lu) => {
    expect(await ajouterFichier(f, cible)).toEqual({ ok: false, message });
    // An oversized file is refused on its size alone, before its bytes are read.
    expect(f.lu).toBe(lu);
    expect(await toutesLesPieces()).toEqual([]);
    expect(await lireJournal()).toEqual([]);
  });

  it("accepte 10 Mo tout juste et refuse un octet de plus", async () => {
    const juste = fichier("juste.pdf", PDF, TAILLE_MAX_PIECE);
    const trop = fichier("trop.pdf", PDF, TAILLE_MAX_PIECE + 1);
    expect((await ajouterFichier(juste, cible)).ok).toBe(true);
    expect((await ajouterFichier(trop, cible)).ok).toBe(false);
  });

  it("stocke chaque type accepté avec sa fiche, son nom, son type, sa taille, son SHA-256 et sa date, et le journalise", async () => {
    const sans = { ...cible, outil: outil(800, 600).o };
    for (const [nom, o] of [
      ["a.jpg", JPEG],
      ["b.png", PNG],
      ["c.webp", WEBP],
      ["d.pdf", PDF],
    ] as const) {
      const r = await ajouterFichier(fichier(nom, o), sans);
      expect(r).toMatchObject({ ok: true, message: `Pièce jointe « ${nom} » ajoutée.` });
    }
    await ajouterFichier(fichier("autre.pdf", PDF), { ...cible, ficheId: "b2" });
    const pieces = await listerPieces("biens_immobiliers", "b1");
    expect(pieces.map((p) => [p.nom, p.type, p.taille, p.sha256, p.cible, p.ajoute_par])).toEqual(
      [
        ["a.jpg", "image/jpeg", JPEG],
        ["b.png", "image/png", PNG],
        ["c.webp", "image/webp", WEBP],
        ["d.pdf", "application/pdf", PDF],
      ].map(([nom, type, o]) => [
        nom,
        type,
        (o as Uint8Array).length,
        hex(o as Uint8Array),
        "biens_immobiliers:b1",
        "proprietaire",
      ]),
    );
    expect(pieces.every((p) => !Number.isNaN(Date.parse(p.ajoute_le)))).toBe(true);
    expect(await lireOctetsPiece(pieces[3].id)).toEqual(PDF);
    const journal = await lireJournal();
    expect(journal.map((e) => [e.action, e.cible, e.details])).toContainEqual([
      "AJOUT_PIECE_JOINTE",
      "biens_immobiliers:b1",
      `nom=d.pdf;sha256=${hex(PDF)};taille=${PDF.length}`,
    ]);
    expect(await espacePieces()).toEqual({
      nombre: 5,
      octets: JPEG.length + PNG.length + WEBP.length + 2 * PDF.length,
    });
  });

  it("renomme et supprime en journalisant, avec le SHA-256 du fichier retiré", async () => {
    const r = await ajouterFichier(fichier("bail.pdf", PDF), cible);
    if (!r.ok) throw new Error(r.message);
    await renommerPiece(r.piece.id, "Bail signé.pdf", "gestion1");
    expect((await listerPieces("biens_immobiliers", "b1")).map((p) => p.nom)).toEqual(["Bail signé.pdf"]);
    await supprimerPiece(r.piece.id, "gestion1");
    expect(await toutesLesPieces()).toEqual([]);
    expect(await lireOctetsPiece(r.piece.id)).toBeUndefined();
    const journal = await lireJournal();
    expect(journal.map((e) => [e.action, e.utilisateur, e.details])).toEqual([
      ["AJOUT_PIECE_JOINTE", "proprietaire", `nom=bail.pdf;sha256=${hex(PDF)};taille=${PDF.length}`],
      [
        "RENOMMAGE_PIECE_JOINTE",
        "gestion1",
        `nom=Bail signé.pdf;sha256=${hex(PDF)};taille=${PDF.length};ancien_nom=bail.pdf`,
      ],
      ["SUPPRESSION_PIECE_JOINTE", "gestion1", `nom=Bail signé.pdf;sha256=${hex(PDF)};taille=${PDF.length}`],
    ]);
    expect((await verifierJournal()).intact).toBe(true);
  });
});

describe("réduction des photos", () => {
  it.each([
    [
      { largeur: 4000, hauteur: 3000 },
      { largeur: 2000, hauteur: 1500 },
    ],
    [
      { largeur: 1080, hauteur: 2400 },
      { largeur: 900, hauteur: 2000 },
    ],
    [
      { largeur: 2001, hauteur: 2001 },
      { largeur: 2000, hauteur: 2000 },
    ],
    [{ largeur: 2000, hauteur: 1200 }, null],
    [{ largeur: 640, hauteur: 480 }, null],
  ])("%o devient %o", (avant, apres) => {
    expect(tailleReduite(avant)).toEqual(apres);
  });

  it("réduit une photo de plus de 2 000 px avant de la stocker, et stocke ce qui a été réduit", async () => {
    const reduite = octets([0xff, 0xd8, 0xff, 0xdb], "plus-petite");
    const { o, demandes } = outil(4032, 3024, reduite);
    const r = await ajouterFichier(fichier("IMG_0042.jpg", JPEG), { ...cible, outil: o });
    expect(r).toMatchObject({
      ok: true,
      message: "Photo « IMG_0042.jpg » réduite à 2 000 px et ajoutée aux pièces jointes.",
    });
    expect(demandes).toEqual([{ type: "image/jpeg", largeur: 2000, hauteur: 1500 }]);
    const [piece] = await toutesLesPieces();
    expect([piece.taille, piece.sha256]).toEqual([reduite.length, hex(reduite)]);
    expect(await lireOctetsPiece(piece.id)).toEqual(reduite);
  });

  it.each([
    ["une image qui ne se décode pas", { mesurer: () => Promise.reject(new Error("x")) }],
    ["un dessin qui échoue", { redimensionner: () => Promise.reject(new Error("x")) }],
    ["un dessin qui rend autre chose qu'une image", { redimensionner: async () => PDF }],
  ])("refuse %s sans rien stocker", async (_cas, panne) => {
    const o = { ...outil(5000, 5000).o, ...panne } as OutilImage;
    expect(await ajouterFichier(fichier("x.png", PNG), { ...cible, outil: o })).toEqual({
      ok: false,
      message: "Image illisible : « x.png » n'a pas pu être ouverte pour être réduite. Rien n'a été ajouté.",
    });
    expect(await toutesLesPieces()).toEqual([]);
  });

  it("ne mesure pas un PDF", async () => {
    const o = { mesurer: vi.fn(), redimensionner: vi.fn() } as unknown as OutilImage;
    expect(await preparerPiece("a.pdf", PDF, o)).toEqual({
      ok: true,
      octets: PDF,
      type: "application/pdf",
      reduite: false,
    });
    expect(o.mesurer).not.toHaveBeenCalled();
  });
});
