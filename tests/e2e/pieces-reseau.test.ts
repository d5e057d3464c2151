// A phone adds a photo to a record through the real LAN server (build/vantro-lan on 127.0.0.1), and the
// owner's device takes it from the host into its own store. The phone's requests are the browser code's
// own (its attachment source), sent to 127.0.0.1; the owner's store is an in-memory IndexedDB.
import "fake-indexeddb/auto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { lireJournal } from "../../app/core";
import { base64VersOctets, octetsVersBase64 } from "../../app/documents";
import {
  creerSourceWifi,
  fournirPiecesDemandees,
  publierPieces,
  recevoirPieces,
  type HotePieces,
  type HotePiecesPubliees,
} from "../../app/pieces/wifi";
import { ajouterPiece, empreinteOctets, listerPieces, lireOctetsPiece } from "../../app/pieces/stockage";
import type { FichierChoisi } from "../../app/pieces/operations";
import { compteStocke, demarrerLan, empreinte, type CompteEssai, type ServeurLan } from "./equipe-outils";
import { EXECUTABLE, pngUni } from "./pieces-outils";

const OMAR: CompteEssai = {
  id: "c-omar",
  identifiant: "omar",
  nom_complet: "Omar Diallo",
  role: "operateur",
  motDePasse: "omar-secret",
  pin: "222222",
};
const compte = compteStocke(OMAR);
const SNAPSHOT = {
  comptes: [compte],
  tables: { biens_immobiliers: [{ id: "b1", code_bien: "KLV-001", version_enregistrement: 1 }] },
};

const fichier = (nom: string, octets: Uint8Array): FichierChoisi => ({
  nom,
  taille: octets.length,
  lire: async () => octets,
});

describe("photo ajoutée depuis un téléphone par le serveur du réseau local", () => {
  let lan: ServeurLan;
  let jeton = "";
  beforeAll(async () => {
    lan = await demarrerLan(SNAPSHOT);
    const sel = String(compte.sel_hex);
    const r = await fetch(`${lan.url}/api/wifi/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        identifiant: "omar",
        pin_hash_hex: empreinte(OMAR.pin, sel),
        mot_de_passe_hash_hex: empreinte(OMAR.motDePasse, sel),
      }),
    });
    jeton = String(((await r.json()) as { token?: string }).token ?? "");
  });
  afterAll(async () => {
    await lan?.nettoyer();
  });

  it("le serveur garde la photo jusqu'au tirage, l'appareil maître la stocke et la journalise", async () => {
    expect(jeton).toMatch(/^[0-9a-f]{64}$/);
    const telephone = creerSourceWifi(
      () => jeton,
      (url, init) => fetch(`${lan.url}${String(url)}`, init),
    );
    const photo = new Uint8Array(pngUni(40, 30));

    // The phone refuses a renamed program itself; sent anyway, the server refuses it by its bytes.
    expect(
      await telephone.ajouter(
        fichier("recu.png", new Uint8Array(EXECUTABLE)),
        "biens_immobiliers",
        "b1",
        "omar",
      ),
    ).toEqual({
      ok: false,
      message:
        "Type de fichier refusé : « recu.png » n'est ni une image JPEG, PNG ou WebP, ni un PDF. Rien n'a été ajouté.",
    });
    const force = await fetch(`${lan.url}/api/wifi/pieces?table=biens_immobiliers&id=b1&nom=recu.png`, {
      method: "POST",
      headers: { Authorization: `Bearer ${jeton}`, "Content-Type": "image/png" },
      body: EXECUTABLE,
    });
    expect([force.status, await force.json()]).toEqual([
      415,
      {
        ok: false,
        erreur: "Type de fichier refusé : seuls les images JPEG, PNG, WebP et les PDF sont acceptés.",
      },
    ]);
    // A record the server does not hold takes nothing.
    expect(await telephone.ajouter(fichier("x.png", photo), "biens_immobiliers", "b404", "omar")).toEqual({
      ok: false,
      message: "Fiche introuvable sur l'appareil maître : pièce jointe non reçue.",
    });

    expect(
      await telephone.ajouter(fichier("compteur.png", photo), "biens_immobiliers", "b1", "omar"),
    ).toEqual({
      ok: true,
      message: "Pièce jointe « compteur.png » ajoutée.",
    });
    // Read from the phone on demand: listed without bytes, downloaded when opened.
    const [attente] = await telephone.lister("biens_immobiliers", "b1");
    expect(attente).toMatchObject({
      nom: "compteur.png",
      type: "image/png",
      taille: photo.length,
      ajoute_par: "omar",
    });
    expect(await telephone.lire(attente)).toEqual(photo);

    // The owner's device: the host's commands, as the desktop bridge calls them.
    const appeler = async (commande: string, args: Record<string, unknown> = {}) => {
      const r = await lan.commande({ commande, ...args });
      if (r.erreur) throw new Error(String(r.erreur));
      return r.ok;
    };
    const hote: HotePieces = {
      tirer: async () => JSON.parse(String(await appeler("tirer_pieces_wifi"))) as unknown[],
      lire: async (id) => base64VersOctets(String(await appeler("lire_piece_wifi", { id }))),
      retirer: async (id) => {
        await appeler("retirer_piece_wifi", { id });
      },
    };
    expect(await recevoirPieces(hote)).toBe(1);
    const [stockee] = await listerPieces("biens_immobiliers", "b1");
    expect(stockee).toMatchObject({
      nom: "compteur.png",
      type: "image/png",
      ajoute_par: "omar",
      id: attente.id,
    });
    expect(stockee.sha256).toBe(await empreinteOctets(photo));
    expect(await lireOctetsPiece(stockee.id)).toEqual(photo);
    expect((await lireJournal()).map((e) => [e.utilisateur, e.action, e.cible])).toEqual([
      ["omar", "AJOUT_PIECE_JOINTE", "biens_immobiliers:b1"],
    ]);

    // Taken, then removed from the host: a second exchange brings nothing, the phone lists nothing more
    // until the main device publishes its own files.
    expect(await hote.tirer()).toEqual([]);
    expect(await recevoirPieces(hote)).toBe(0);
    expect(await telephone.lister("biens_immobiliers", "b1")).toEqual([]);

    // The owner's own files: described to the server apart from the snapshot, their bytes brought only
    // when a phone opens one.
    const titre = new TextEncoder().encode("%PDF-1.7\ntitre foncier TF 1234\n");
    await ajouterPiece({
      table: "biens_immobiliers",
      ficheId: "b1",
      nom: "titre-foncier.pdf",
      type: "application/pdf",
      octets: titre,
      utilisateur: "proprietaire",
    });
    const publiees: HotePiecesPubliees = {
      publier: async (pieces) => void (await appeler("publier_pieces_wifi", { pieces })),
      demandes: async () => (await appeler("demandes_pieces_wifi")) as string[],
      fournir: async (id, octets) =>
        void (await appeler("fournir_piece_wifi", { id, contenu: octetsVersBase64(octets) })),
    };
    expect(await publierPieces(publiees)).toBe(2);
    const liste = await telephone.lister("biens_immobiliers", "b1");
    expect(liste.map((p) => [p.nom, p.type, p.ajoute_par]).sort()).toEqual([
      ["compteur.png", "image/png", "omar"],
      ["titre-foncier.pdf", "application/pdf", "proprietaire"],
    ]);
    const pdf = liste.find((p) => p.nom === "titre-foncier.pdf");
    if (!pdf) throw new Error("titre absent");
    // Nothing was sent before the phone opened it; the phone waits for the main device's next exchange.
    expect(await publiees.demandes()).toEqual([]);
    const lecture = telephone.lire(pdf);
    await expect.poll(() => publiees.demandes()).toEqual([pdf.id]);
    expect(await fournirPiecesDemandees(publiees)).toBe(1);
    expect(await lecture).toEqual(titre);
    // Kept on the server by its SHA-256: opened again, it comes at once, with nothing asked.
    expect(await telephone.lire(pdf)).toEqual(titre);
    expect(await publiees.demandes()).toEqual([]);
  });
});
