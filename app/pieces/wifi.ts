// Attachments across the local network. On a phone: photos go to the main device's LAN server, and what
// waits there is listed and downloaded only when asked. On the main device: what collaborators sent is
// taken from the host's data folder, checked again, stored like the owner's own files, then removed there.
import { moduleParTable } from "../core";
import { appelerHote, dansHote } from "../plateforme/hote";
import { base64VersOctets, octetsVersBase64 } from "../documents";
import { TAILLE_MAX_PIECE, typeParOctets, type TypePiece } from "./controle";
import { messageAjout, verifierFichierChoisi } from "./operations";
import type { SourcePieces } from "./source";
import {
  ajouterPiece,
  empreinteOctets,
  lireOctetsPiece,
  toutesLesPieces,
  type PieceJointe,
} from "./stockage";

const HORS_LIGNE =
  "Appareil maître injoignable : la pièce jointe n'a pas été envoyée. Réessayez une fois reconnecté.";

const PAS_ENCORE =
  "L'appareil maître n'a pas encore transmis cette pièce jointe : réessayez dans un instant.";
const ESSAIS_LECTURE = 30;
const ATTENTE_LECTURE_MS = 1000;
const attendre = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

async function erreurDe(reponse: Response, defaut: string): Promise<string> {
  try {
    const corps = (await reponse.json()) as { erreur?: unknown };
    return typeof corps.erreur === "string" && corps.erreur ? corps.erreur : defaut;
  } catch {
    return defaut;
  }
}

/** A collaborator's browser: the server's attachments of a record, with the session's token. */
export function creerSourceWifi(jeton: () => string, f: typeof fetch = (...a) => fetch(...a)): SourcePieces {
  const entetes = () => ({ Authorization: `Bearer ${jeton()}` });
  return {
    vignettes: false,
    gestion: false,
    async lister(table, ficheId) {
      const r = await f(
        `/api/wifi/pieces?table=${encodeURIComponent(table)}&id=${encodeURIComponent(ficheId)}`,
        {
          headers: { ...entetes(), Accept: "application/json" },
          cache: "no-store",
        },
      );
      if (!r.ok) throw new Error(await erreurDe(r, "liste refusée par l'appareil maître."));
      const corps = (await r.json()) as { pieces?: unknown };
      return Array.isArray(corps.pieces) ? (corps.pieces as PieceJointe[]) : [];
    },
    async lire(piece) {
      // The main device's own file is brought to the server at its next exchange (every 2 s): until
      // then the server answers 202 and the phone asks again.
      for (let essai = 0; ; essai++) {
        const r = await f(`/api/wifi/pieces/contenu?id=${encodeURIComponent(piece.id)}`, {
          headers: entetes(),
          cache: "no-store",
        });
        if (r.status === 202) {
          if (essai >= ESSAIS_LECTURE) throw new Error(PAS_ENCORE);
          await attendre(ATTENTE_LECTURE_MS);
          continue;
        }
        if (!r.ok) throw new Error(await erreurDe(r, "pièce jointe introuvable sur l'appareil maître."));
        return new Uint8Array(await r.arrayBuffer());
      }
    },
    async ajouter(fichier, table, ficheId) {
      const v = await verifierFichierChoisi(fichier);
      if (!v.ok) return v;
      let r: Response;
      try {
        r = await f(
          `/api/wifi/pieces?table=${encodeURIComponent(table)}&id=${encodeURIComponent(ficheId)}&nom=${encodeURIComponent(v.nom)}`,
          {
            method: "POST",
            headers: { ...entetes(), "Content-Type": v.type },
            body: v.octets.slice().buffer as ArrayBuffer,
          },
        );
      } catch {
        return { ok: false, message: HORS_LIGNE };
      }
      if (!r.ok)
        return { ok: false, message: await erreurDe(r, "Pièce jointe refusée par l'appareil maître.") };
      return { ok: true, message: messageAjout(v.nom, v.reduite) };
    },
    renommer: async () => ({ ok: false, message: "Seul l'appareil maître renomme ses pièces jointes." }),
    supprimer: async () => ({ ok: false, message: "Seul l'appareil maître supprime ses pièces jointes." }),
  };
}

/** The host's commands for the attachments its LAN server received. */
export interface HotePieces {
  tirer(): Promise<unknown[]>;
  lire(id: string): Promise<Uint8Array>;
  retirer(id: string): Promise<void>;
}

export const hotePiecesBureau: HotePieces = {
  tirer: async () => {
    const texte = await appelerHote<string>("tirer_pieces_wifi");
    const liste: unknown = JSON.parse(String(texte));
    return Array.isArray(liste) ? liste : [];
  },
  lire: async (id) => base64VersOctets(String(await appelerHote<string>("lire_piece_wifi", { id }))),
  retirer: async (id) => {
    await appelerHote("retirer_piece_wifi", { id });
  },
};

const TYPES: readonly TypePiece[] = ["image/jpeg", "image/png", "image/webp", "application/pdf"];
const texte = (v: unknown) => (typeof v === "string" ? v : "");

/** A description from the server, checked at this door; null when it cannot be taken. */
function lireDescription(v: unknown): Omit<PieceJointe, "taille"> | null {
  if (!v || typeof v !== "object") return null;
  const o = v as Record<string, unknown>;
  const id = texte(o.id);
  const table = texte(o.table);
  const fiche = texte(o.fiche_id);
  if (!/^[0-9a-f]{32}$/.test(id) || !moduleParTable(table) || !fiche || !TYPES.includes(o.type as TypePiece))
    return null;
  return {
    id,
    cible: `${table}:${fiche}`,
    table,
    fiche_id: fiche,
    nom: texte(o.nom).slice(0, 120) || "photo",
    type: o.type as TypePiece,
    sha256: texte(o.sha256),
    ajoute_le: texte(o.ajoute_le) || new Date().toISOString(),
    ajoute_par: texte(o.ajoute_par) || "collab_wifi",
  };
}

/**
 * Stores what collaborators sent, each under the collaborator's name and journaled like the owner's own;
 * removed from the host only once stored (a crash in between stores it once, under the same id). Answers
 * how many were stored.
 */
export async function recevoirPieces(
  hote: HotePieces | null = dansHote() ? hotePiecesBureau : null,
): Promise<number> {
  if (!hote) return 0;
  let recues = 0;
  for (const brute of await hote.tirer()) {
    const d = lireDescription(brute);
    if (!d) continue;
    if (await lireOctetsPiece(d.id)) {
      await hote.retirer(d.id);
      continue;
    }
    const octets = await hote.lire(d.id);
    // Checked again here: the main device trusts no door it did not check itself.
    const sain =
      octets.length > 0 &&
      octets.length <= TAILLE_MAX_PIECE &&
      typeParOctets(octets) === d.type &&
      (await empreinteOctets(octets)) === d.sha256;
    if (sain) {
      await ajouterPiece({
        id: d.id,
        table: d.table,
        ficheId: d.fiche_id,
        nom: d.nom,
        type: d.type,
        octets,
        utilisateur: d.ajoute_par,
        ajouteLe: d.ajoute_le,
      });
      recues++;
    }
    await hote.retirer(d.id);
  }
  return recues;
}

/** The host's commands through which phones read the main device's own attachments. */
export interface HotePiecesPubliees {
  publier(pieces: readonly PieceJointe[]): Promise<void>;
  demandes(): Promise<string[]>;
  fournir(id: string, octets: Uint8Array): Promise<void>;
}

export const hotePiecesPublieesBureau: HotePiecesPubliees = {
  publier: async (pieces) => {
    await appelerHote("publier_pieces_wifi", { pieces });
  },
  demandes: async () => {
    const ids: unknown = await appelerHote("demandes_pieces_wifi");
    return Array.isArray(ids) ? ids.filter((i): i is string => typeof i === "string") : [];
  },
  fournir: async (id, octets) => {
    await appelerHote("fournir_piece_wifi", { id, contenu: octetsVersBase64(octets) });
  },
};

const hotePublieesParDefaut = () => (dansHote() ? hotePiecesPublieesBureau : null);

/**
 * Tells the server which attachments this device holds (descriptions only; the server shows each one
 * only to the accounts that see its record). Answers how many.
 */
export async function publierPieces(
  hote: HotePiecesPubliees | null = hotePublieesParDefaut(),
): Promise<number> {
  if (!hote) return 0;
  const pieces = await toutesLesPieces();
  await hote.publier(
    pieces.map(({ id, table, fiche_id, nom, type, taille, sha256, ajoute_le, ajoute_par }) => ({
      id,
      cible: `${table}:${fiche_id}`,
      table,
      fiche_id,
      nom,
      type,
      taille,
      sha256,
      ajoute_le,
      ajoute_par,
    })),
  );
  return pieces.length;
}

/** Brings the server the bytes that phones asked to open; answers how many were brought. */
export async function fournirPiecesDemandees(
  hote: HotePiecesPubliees | null = hotePublieesParDefaut(),
): Promise<number> {
  if (!hote) return 0;
  let n = 0;
  for (const id of await hote.demandes()) {
    const octets = await lireOctetsPiece(id);
    // A file deleted since is dropped from the next publication, and with it the request.
    if (!octets) continue;
    await hote.fournir(id, octets);
    n++;
  }
  return n;
}
