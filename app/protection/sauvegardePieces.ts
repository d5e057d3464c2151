// A backup that carries attachments. The records' payload is encrypted as before and names the attachments;
// each file's bytes follow on a line of their own, encrypted under the same key with their own IV and their
// id as authenticated data (a line cannot be moved to another attachment). The file is still one JSON
// value, written and read line by line: at most one attachment is in the page's memory at a time, however
// large the whole.
import {
  appliquerDonneesRestaurees,
  enUneTransaction,
  estObjet,
  STORE_CONTENUS_PIECES,
  STORE_PIECES,
  type ResultatRestauration,
} from "../core";
import { ITERATIONS_EMPREINTE, octetsAleatoires } from "../comptes/crypto";
import { base64VersOctets, octetsVersBase64 } from "../documents";
import { empreinteOctets, lireOctetsPiece, typeParOctets, type PieceJointe } from "../pieces";
import { lireFichier } from "./images";
import { deriverCleSauvegarde, ERREUR_PHRASE_COURTE, ITERATIONS_MAX, LONGUEUR_MIN_PHRASE } from "./enveloppe";

/** Field of the payload that lists the attachments; a backup without it leaves this device's ones alone. */
export const CHAMP_PIECES = "pieces_jointes";
const DEBUT_V2 = '{"version":2,';

const encodeur = new TextEncoder();

/** A slice's bytes: Blob.arrayBuffer() where the page has it, a FileReader elsewhere. */
export async function octetsDe(b: Blob): Promise<Uint8Array> {
  return new Uint8Array(
    typeof b.arrayBuffer === "function" ? await b.arrayBuffer() : await lireFichier(b, "octets"),
  );
}

async function chiffrer(
  cle: CryptoKey,
  clair: Uint8Array,
  aad?: string,
): Promise<{ iv: Uint8Array; donnees: Uint8Array }> {
  const iv = octetsAleatoires(12);
  const donnees = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, tagLength: 128, ...(aad ? { additionalData: encodeur.encode(aad) } : {}) },
    cle,
    clair as Uint8Array<ArrayBuffer>,
  );
  return { iv, donnees: new Uint8Array(donnees) };
}

async function dechiffrer(
  cle: CryptoKey,
  iv: Uint8Array,
  donnees: Uint8Array,
  aad?: string,
): Promise<Uint8Array> {
  const clair = await crypto.subtle.decrypt(
    {
      name: "AES-GCM",
      iv: iv as Uint8Array<ArrayBuffer>,
      tagLength: 128,
      ...(aad ? { additionalData: encodeur.encode(aad) } : {}),
    },
    cle,
    donnees as Uint8Array<ArrayBuffer>,
  );
  return new Uint8Array(clair);
}

/**
 * The backup file as a Blob of parts: the header with the encrypted payload, then one part per attachment,
 * each read from the store, encrypted and turned into text on its own.
 */
export async function fichierSauvegardeAvecPieces(
  chargeUtile: Record<string, unknown>,
  pieces: readonly PieceJointe[],
  phrase: string,
  iterations = ITERATIONS_EMPREINTE,
): Promise<Blob> {
  if (!phrase || phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(ERREUR_PHRASE_COURTE);
  const sel = octetsAleatoires(16);
  const cle = await deriverCleSauvegarde(phrase, sel, iterations);
  const charge = await chiffrer(
    cle,
    encodeur.encode(JSON.stringify({ ...chargeUtile, [CHAMP_PIECES]: pieces })),
  );
  const entete = {
    version: 2,
    algorithme: "AES-256-GCM",
    kdf: "PBKDF2-SHA-256",
    iterations,
    sel: Array.from(sel),
    iv: Array.from(charge.iv),
    donnees: octetsVersBase64(charge.donnees),
  };
  const parties: BlobPart[] = [`${JSON.stringify(entete).slice(0, -1)},"pieces":[\n`];
  for (let i = 0; i < pieces.length; i++) {
    const octets = await lireOctetsPiece(pieces[i].id);
    if (!octets) throw new Error(`Pièce jointe « ${pieces[i].nom} » illisible dans la base locale.`);
    const c = await chiffrer(cle, octets, pieces[i].id);
    const ligne = JSON.stringify({
      id: pieces[i].id,
      iv: octetsVersBase64(c.iv),
      donnees: octetsVersBase64(c.donnees),
    });
    // A Blob of its own: the text leaves the page's heap before the next attachment is read.
    parties.push(new Blob([`${ligne}${i < pieces.length - 1 ? "," : ""}\n`]));
  }
  parties.push("]}\n");
  return new Blob(parties, { type: "application/json" });
}

/** Whether a chosen backup file is one with attachments (read from its first bytes only). */
export async function estSauvegardeAvecPieces(fichier: Blob): Promise<boolean> {
  return new TextDecoder().decode(await octetsDe(fichier.slice(0, DEBUT_V2.length))) === DEBUT_V2;
}

const TRANCHE = 4 * 1024 * 1024;

/** The file's lines, read a slice at a time. */
async function* lignes(fichier: Blob): AsyncGenerator<string> {
  const decodeur = new TextDecoder("utf-8", { fatal: true });
  let reste = "";
  for (let debut = 0; debut < fichier.size; debut += TRANCHE) {
    const bout = await octetsDe(fichier.slice(debut, debut + TRANCHE));
    reste += decodeur.decode(bout, { stream: debut + TRANCHE < fichier.size });
    let fin = reste.indexOf("\n");
    while (fin >= 0) {
      yield reste.slice(0, fin);
      reste = reste.slice(fin + 1);
      fin = reste.indexOf("\n");
    }
  }
  if (reste) yield reste;
}

const invalide = (detail: string) => new Error(`Contenu de sauvegarde invalide : ${detail}`);

interface LignePiece {
  id: string;
  iv: Uint8Array;
  donnees: Uint8Array;
}

function lireLignePiece(ligne: string): LignePiece | null {
  const texte = ligne.endsWith(",") ? ligne.slice(0, -1) : ligne;
  if (texte === "]}") return null;
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    throw invalide("une pièce jointe est illisible.");
  }
  if (
    !estObjet(brut) ||
    typeof brut.id !== "string" ||
    typeof brut.iv !== "string" ||
    typeof brut.donnees !== "string"
  )
    throw invalide("une pièce jointe est illisible.");
  return { id: brut.id, iv: base64VersOctets(brut.iv), donnees: base64VersOctets(brut.donnees) };
}

const TYPES = new Set(["image/jpeg", "image/png", "image/webp", "application/pdf"]);

function lireDescriptions(valeur: unknown): Map<string, PieceJointe> {
  if (!Array.isArray(valeur)) throw invalide("la liste des pièces jointes est illisible.");
  const parId = new Map<string, PieceJointe>();
  for (const p of valeur) {
    const bon =
      estObjet(p) &&
      typeof p.id === "string" &&
      p.id !== "" &&
      typeof p.table === "string" &&
      typeof p.fiche_id === "string" &&
      p.cible === `${p.table}:${p.fiche_id}` &&
      typeof p.nom === "string" &&
      TYPES.has(String(p.type)) &&
      typeof p.sha256 === "string" &&
      typeof p.ajoute_le === "string";
    if (!bon) throw invalide("une pièce jointe est mal décrite.");
    parId.set(p.id as string, p as unknown as PieceJointe);
  }
  return parId;
}

/**
 * Restores a backup with attachments. Every attachment is decrypted and its SHA-256 checked before anything
 * is written; then the records as any backup, then this device's attachments replaced one by one.
 */
export async function restaurerSauvegardeAvecPieces(
  fichier: Blob,
  phrase: string,
  utilisateur: string,
): Promise<ResultatRestauration> {
  const lecture = lignes(fichier);
  const premiere = (await lecture.next()).value;
  let entete: Record<string, unknown>;
  try {
    entete = JSON.parse(`${premiere ?? ""}]}`) as Record<string, unknown>;
  } catch {
    throw new Error("Enveloppe de sauvegarde invalide.");
  }
  const iterations = entete.iterations;
  if (
    typeof iterations !== "number" ||
    !Number.isInteger(iterations) ||
    iterations < 1 ||
    iterations > ITERATIONS_MAX ||
    !Array.isArray(entete.sel) ||
    !Array.isArray(entete.iv) ||
    typeof entete.donnees !== "string"
  )
    throw new Error("Enveloppe de sauvegarde invalide.");
  const cle = await deriverCleSauvegarde(phrase, Uint8Array.from(entete.sel as number[]), iterations);
  const clair = await dechiffrer(
    cle,
    Uint8Array.from(entete.iv as number[]),
    base64VersOctets(entete.donnees),
  );
  const charge: unknown = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(clair));
  if (!estObjet(charge)) throw new Error("Contenu de sauvegarde invalide.");
  const descriptions = lireDescriptions(charge[CHAMP_PIECES]);

  // First pass: every line decrypts, matches its description and its digest; nothing is written yet.
  const vues = new Set<string>();
  for await (const ligne of lignes(fichier)) {
    if (ligne === premiere) continue;
    const l = lireLignePiece(ligne);
    if (!l) break;
    const d = descriptions.get(l.id);
    if (!d || vues.has(l.id)) throw invalide("une pièce jointe n'est pas décrite.");
    const octets = await dechiffrer(cle, l.iv, l.donnees, l.id).catch(() => {
      throw invalide(`la pièce jointe « ${d.nom} » est altérée.`);
    });
    if ((await empreinteOctets(octets)) !== d.sha256 || typeParOctets(octets) !== d.type)
      throw invalide(`la pièce jointe « ${d.nom} » est altérée.`);
    vues.add(l.id);
  }
  if (vues.size !== descriptions.size) throw invalide("des pièces jointes manquent au fichier.");

  const { [CHAMP_PIECES]: _pieces, ...enregistrements } = charge;
  const resultat = await appliquerDonneesRestaurees(enregistrements, utilisateur);
  await enUneTransaction([STORE_PIECES, STORE_CONTENUS_PIECES], async (tx) => {
    await tx.objectStore(STORE_PIECES).clear();
    await tx.objectStore(STORE_CONTENUS_PIECES).clear();
  });
  // Second pass: one transaction per attachment, so a single file's bytes are held at a time. The
  // journal restored with the records already names each addition.
  for await (const ligne of lignes(fichier)) {
    if (ligne === premiere) continue;
    const l = lireLignePiece(ligne);
    if (!l) break;
    const d = descriptions.get(l.id) as PieceJointe;
    const octets = await dechiffrer(cle, l.iv, l.donnees, l.id);
    await enUneTransaction([STORE_PIECES, STORE_CONTENUS_PIECES], async (tx) => {
      await tx.objectStore(STORE_PIECES).put({ ...d, taille: octets.length });
      await tx.objectStore(STORE_CONTENUS_PIECES).put({ id: d.id, octets: octets.buffer });
    });
  }
  return resultat;
}
