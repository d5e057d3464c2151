// A collaborator's phone, in Chromium on 127.0.0.1 against the real LAN server: it opens a photo the owner
// attached (its bytes brought by the main device only when opened) and adds its own photo through its
// screen; the owner's device then takes that photo into its store. The owner's device is the page code's
// own functions over an in-memory IndexedDB, talking to the server through the host's commands.
import "fake-indexeddb/auto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { enregistrerFiche, lireJournal } from "../../app/core";
import { base64VersOctets, octetsVersBase64 } from "../../app/documents";
import { ajouterPiece, empreinteOctets, listerPieces, lireOctetsPiece } from "../../app/pieces/stockage";
import {
  fournirPiecesDemandees,
  publierPieces,
  recevoirPieces,
  type HotePieces,
  type HotePiecesPubliees,
} from "../../app/pieces/wifi";
import { compteStocke, demarrerLan, type CompteEssai, type ServeurLan } from "./equipe-outils";
import { nouveauContexte, ouvrirApplication, ouvrirNavigateur } from "./outils";
import { ouvrirModule } from "./parcours";
import { pngUni } from "./pieces-outils";

const OMAR: CompteEssai = {
  id: "c-omar",
  identifiant: "omar",
  nom_complet: "Omar Diallo",
  role: "operateur",
  motDePasse: "omar-secret",
  pin: "222222",
};
const BIEN = {
  id: "b1",
  code_bien: "KLV-001",
  designation_bien: "Villa Les Manguiers",
  type_bien: "Villa",
  statut: "Loué",
  op_uuid: "op-b1",
  version_enregistrement: 1,
  cree_le: "2026-01-01T00:00:00.000Z",
  modifie_le: "2026-01-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
};
const SNAPSHOT = {
  app_nom: "VANTRO Logivo Pro",
  structure: { nomOrganisme: "SCI Les Palmiers" },
  comptes: [compteStocke(OMAR)],
  invitations: [],
  tables: { biens_immobiliers: [BIEN] },
  tombstones: [],
};

describe("pièces jointes depuis l'écran d'un téléphone", () => {
  let lan: ServeurLan;
  let navigateur: Browser;
  beforeAll(async () => {
    [lan, navigateur] = await Promise.all([demarrerLan(SNAPSHOT), ouvrirNavigateur()]);
  });
  afterAll(async () => {
    await navigateur?.close();
    await lan?.nettoyer();
  });

  it("ouvre la photo du propriétaire, ajoute la sienne, et l'appareil maître la stocke", async () => {
    // The owner's device: the record, a photo of its own, and the host's commands.
    const appeler = async (commande: string, args: Record<string, unknown> = {}) => {
      const r = await lan.commande({ commande, ...args });
      if (r.erreur) throw new Error(String(r.erreur));
      return r.ok;
    };
    const hote: HotePieces = {
      tirer: async () => JSON.parse(String(await appeler("tirer_pieces_wifi"))) as unknown[],
      lire: async (id) => base64VersOctets(String(await appeler("lire_piece_wifi", { id }))),
      retirer: async (id) => void (await appeler("retirer_piece_wifi", { id })),
    };
    const publiees: HotePiecesPubliees = {
      publier: async (pieces) => void (await appeler("publier_pieces_wifi", { pieces })),
      demandes: async () => (await appeler("demandes_pieces_wifi")) as string[],
      fournir: async (id, octets) =>
        void (await appeler("fournir_piece_wifi", { id, contenu: octetsVersBase64(octets) })),
    };
    await enregistrerFiche("biens_immobiliers", BIEN, "proprietaire");
    const facade = new Uint8Array(pngUni(60, 40, [200, 120, 40]));
    await ajouterPiece({
      table: "biens_immobiliers",
      ficheId: "b1",
      nom: "facade.png",
      type: "image/png",
      octets: facade,
      utilisateur: "proprietaire",
    });
    expect(await publierPieces(publiees)).toBe(1);

    // The phone signs in and opens the property's sheet.
    const contexte = await nouveauContexte(navigateur, "telephone");
    const { page, erreurs } = await ouvrirApplication(contexte, `${lan.url}/`);
    await page.getByRole("button", { name: "Connexion directe" }).click();
    await page.getByLabel("Identifiant collaborateur *", { exact: true }).fill(OMAR.identifiant);
    await page.getByLabel("Mot de passe personnel *", { exact: true }).fill(OMAR.motDePasse);
    await page.getByLabel("Code PIN personnel à 6 chiffres *", { exact: true }).fill(OMAR.pin);
    await page.getByRole("button", { name: "Se connecter à l'équipe" }).click();
    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Palmiers" }).waitFor();
    await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
    await page.locator(".ecran-module tbody tr[data-ligne] td").nth(1).click();
    const section = page.getByRole("region", { name: "Pièces jointes" });
    await section.getByRole("button", { name: "Ouvrir « facade.png »" }).waitFor();

    // Opening the owner's photo: asked of the main device, brought at its exchange, shown in the viewer.
    await section.getByRole("button", { name: "Ouvrir « facade.png »" }).click();
    await expect.poll(() => publiees.demandes()).toHaveLength(1);
    expect(await fournirPiecesDemandees(publiees)).toBe(1);
    const visionneuse = page.getByRole("dialog", { name: "facade.png" });
    await visionneuse.getByRole("img", { name: "facade.png" }).waitFor();
    const montree = await visionneuse
      .getByRole("img", { name: "facade.png" })
      .evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight]);
    expect(montree).toEqual([60, 40]);
    await page.keyboard.press("Escape");
    await visionneuse.waitFor({ state: "detached" });

    // The phone adds its own photo through the sheet's file choice.
    const photo = pngUni(40, 30, [10, 90, 200]);
    await section
      .getByLabel("Choisir des pièces jointes")
      .setInputFiles({ name: "compteur.png", mimeType: "image/png", buffer: photo });
    await expect
      .poll(() => section.getByRole("status").textContent())
      .toBe("Pièce jointe « compteur.png » ajoutée.");
    await section.getByRole("button", { name: "Ouvrir « compteur.png »" }).waitFor();

    // The main device takes it into its store, under the collaborator's name, then the host lets it go.
    expect(await recevoirPieces(hote)).toBe(1);
    const stockees = await listerPieces("biens_immobiliers", "b1");
    expect(stockees.map((p) => [p.nom, p.ajoute_par])).toEqual([
      ["facade.png", "proprietaire"],
      ["compteur.png", "omar"],
    ]);
    const recue = await lireOctetsPiece(stockees[1].id);
    expect(recue && (await empreinteOctets(recue))).toBe(await empreinteOctets(new Uint8Array(photo)));
    expect(
      (await lireJournal()).filter((e) => e.action === "AJOUT_PIECE_JOINTE").map((e) => e.utilisateur),
    ).toEqual(["proprietaire", "omar"]);
    expect(await hote.tirer()).toEqual([]);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
