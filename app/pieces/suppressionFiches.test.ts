import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";
import {
  appliquerDonneesRestaurees,
  appliquerTombstonesRecues,
  effacerExemples,
  enregistrerFiche,
  genererExemples,
  idExemple,
  lireFiches,
  lireJournal,
  moduleParTable,
  supprimerFiches,
  verifierJournal,
} from "../core";
import { baseNeuve } from "../core/outils-test";
import { depotProprietaire } from "../depot";
import { ajouterPiece, listerPieces, lireOctetsPiece, toutesLesPieces } from "./stockage";

const BIENS = "biens_immobiliers";
const PDF = new TextEncoder().encode("%PDF-1.7\nacte de propriété\n");
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);

beforeEach(baseNeuve);

async function joindre(ficheId: string, nom: string, octets: Uint8Array) {
  return ajouterPiece({
    table: BIENS,
    ficheId,
    nom,
    type: nom.endsWith(".pdf") ? "application/pdf" : "image/png",
    octets,
    utilisateur: "proprietaire",
  });
}

/** Two records with attachments: the first is the one each path deletes, the second must keep its own. */
async function deuxFiches(premiereExemple: boolean) {
  let partante = "b1";
  if (premiereExemple) {
    await genererExemples("proprietaire");
    partante = idExemple(moduleParTable(BIENS)!, 1);
  } else await enregistrerFiche(BIENS, { id: "b1", code_bien: "B1" }, "proprietaire");
  await enregistrerFiche(BIENS, { id: "b2", code_bien: "B2" }, "proprietaire");
  const parties = [await joindre(partante, "titre.pdf", PDF), await joindre(partante, "facade.png", PNG)];
  const restante = await joindre("b2", "bail.pdf", PDF);
  return { partante, parties, restante };
}

describe("une fiche supprimée emporte ses pièces jointes", () => {
  it.each([
    [
      "suppression depuis l'écran",
      false,
      (id: string) => depotProprietaire.supprimer(BIENS, [id], "gestion1"),
    ],
    [
      "suppression reçue d'un autre appareil",
      false,
      (id: string) =>
        appliquerTombstonesRecues(
          [{ table: BIENS, id, deleted_at: new Date().toISOString(), deleted_by: "x" }],
          "gestion1",
        ),
    ],
    ["effacement des exemples", true, () => effacerExemples("gestion1")],
    [
      "restauration d'un contenu qui n'a plus la fiche",
      false,
      () => appliquerDonneesRestaurees({ [BIENS]: [{ id: "b2", code_bien: "B2" }] }, "gestion1"),
    ],
  ])("%s", async (_cas, exemple, supprimer) => {
    const { partante, parties, restante } = await deuxFiches(exemple);
    await supprimer(partante);

    expect((await lireFiches(BIENS)).map((f) => f.id)).not.toContain(partante);
    expect(await listerPieces(BIENS, partante)).toEqual([]);
    for (const p of parties) expect(await lireOctetsPiece(p.id)).toBeUndefined();
    expect((await toutesLesPieces()).map((p) => p.id)).toEqual([restante.id]);
    expect(await lireOctetsPiece(restante.id)).toEqual(PDF);

    const retraits = (await lireJournal()).filter((e) => e.action === "SUPPRESSION_PIECE_JOINTE");
    expect(retraits.map((e) => [e.utilisateur, e.cible, e.details]).sort()).toEqual(
      [
        [
          "gestion1",
          `${BIENS}:${partante}`,
          `nom=facade.png;sha256=${bytesToHex(sha256(PNG))};taille=${PNG.length}`,
        ],
        [
          "gestion1",
          `${BIENS}:${partante}`,
          `nom=titre.pdf;sha256=${bytesToHex(sha256(PDF))};taille=${PDF.length}`,
        ],
      ].sort(),
    );
    expect((await verifierJournal()).intact).toBe(true);
  });

  it("une suppression qui échoue en cours de route laisse fiches, pièces et journal comme avant", async () => {
    const { parties } = await deuxFiches(false);
    const journalAvant = await lireJournal();
    // The second key cannot be a key: the transaction fails after the first record and its files went.
    await expect(supprimerFiches(BIENS, ["b1", {} as unknown as string], "gestion1")).rejects.toThrow();

    expect((await lireFiches(BIENS)).map((f) => f.id).sort()).toEqual(["b1", "b2"]);
    expect((await listerPieces(BIENS, "b1")).map((p) => p.id).sort()).toEqual(
      parties.map((p) => p.id).sort(),
    );
    expect(await lireOctetsPiece(parties[0].id)).toEqual(PDF);
    expect(await lireJournal()).toEqual(journalAvant);
  });

  it("une fiche revenue par restauration revient sans les pièces supprimées avec elle, sans erreur", async () => {
    const { parties } = await deuxFiches(false);
    await depotProprietaire.supprimer(BIENS, ["b1"], "proprietaire");
    await appliquerDonneesRestaurees(
      {
        [BIENS]: [
          { id: "b1", code_bien: "B1" },
          { id: "b2", code_bien: "B2" },
        ],
      },
      "proprietaire",
    );
    expect((await lireFiches(BIENS)).map((f) => f.id).sort()).toEqual(["b1", "b2"]);
    expect(await listerPieces(BIENS, "b1")).toEqual([]);
    expect(await lireOctetsPiece(parties[0].id)).toBeUndefined();
    expect((await listerPieces(BIENS, "b2")).map((p) => p.nom)).toEqual(["bail.pdf"]);
  });
});
