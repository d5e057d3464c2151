// Export and restore of the encrypted backup: all business records and the organisation profile.
import {
  appliquerDonneesRestaurees,
  catalogue,
  CLE_TOMBSTONES,
  ouvrirBase,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_META,
  STORE_PARAMETRES,
  type ResultatRestauration,
} from "../core";
import { enregistrerFichierBlob } from "../documents";
import { toutesLesPieces } from "../pieces";
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  LONGUEUR_MIN_PHRASE,
  nomFichierSauvegarde,
  serialiserEnveloppe,
} from "./enveloppe";
import type { Structure } from "../core/structure";
import {
  estSauvegardeAvecPieces,
  octetsDe,
  fichierSauvegardeAvecPieces,
  restaurerSauvegardeAvecPieces,
} from "./sauvegardePieces";

export const MESSAGES_SAUVEGARDE = {
  phraseCourte: "La phrase secrète doit contenir au moins 6 caractères.",
  echecExport: "Échec de la sauvegarde.",
  restaurationImpossible: "Phrase secrète incorrecte ou fichier de sauvegarde invalide.",
  phrasesDifferentes: "Les deux phrases secrètes ne correspondent pas.",
  remplacement: "Toutes les données de cet appareil seront remplacées par celles de la sauvegarde.",
} as const;

export const IDENTIFIANT_PAQUET = "com.vantro.logivo";

export function phraseAssezLongue(phrase: string): boolean {
  return phrase.length >= LONGUEUR_MIN_PHRASE;
}

/**
 * Plain payload: the profile held in memory, every module store in catalogue order, then the rest of the
 * device so a new computer starts from it: the accounts (their digests, never a PIN or password), the
 * settings, the tombstones and the audit journal, whose chain goes on after a restore.
 */
export async function construireChargeUtile(
  structure: Structure,
  ms: number,
): Promise<Record<string, unknown>> {
  const db = await ouvrirBase();
  const tables = catalogue.map((m) => m.table);
  const tx = db.transaction(
    [...tables, STORE_COMPTES, STORE_PARAMETRES, STORE_JOURNAL, STORE_META],
    "readonly",
  );
  const [contenus, comptes, parametres, journal, tombstones] = await Promise.all([
    Promise.all(tables.map((t) => tx.objectStore(t).getAll())),
    tx.objectStore(STORE_COMPTES).getAll(),
    tx.objectStore(STORE_PARAMETRES).getAll(),
    tx.objectStore(STORE_JOURNAL).getAll(),
    tx.objectStore(STORE_META).get(CLE_TOMBSTONES) as Promise<{ valeur?: unknown } | undefined>,
  ]);
  const chargeUtile: Record<string, unknown> = {
    application: IDENTIFIANT_PAQUET,
    exporte_le: new Date(ms).toISOString(),
    structure,
  };
  tables.forEach((t, i) => (chargeUtile[t] = contenus[i]));
  chargeUtile.comptes = comptes;
  chargeUtile.parametres = parametres;
  chargeUtile.tombstones = Array.isArray(tombstones?.valeur) ? tombstones.valeur : [];
  chargeUtile.journal = journal;
  return chargeUtile;
}

/**
 * Encrypts and hands the file to the saving operation. Throws when the file could not be built (the
 * dialog stays open); a refused save is an answer, given as the saving operation's message.
 */
export async function exporterSauvegarde(
  structure: Structure,
  phrase: string,
  ms = Date.now(),
): Promise<{ ok: boolean; message: string }> {
  const pieces = await toutesLesPieces();
  const chargeUtile = await construireChargeUtile(structure, ms);
  // Without attachments the file stays the one every version reads. Either goes out as a blob: a
  // download as it is, the host in pieces, never a Base64 copy of the whole file held by the page.
  const fichier = pieces.length
    ? await fichierSauvegardeAvecPieces(chargeUtile, pieces, phrase)
    : new Blob([serialiserEnveloppe(await chiffrerSauvegarde(chargeUtile, phrase))], {
        type: "application/json",
      });
  const r = await enregistrerFichierBlob(nomFichierSauvegarde(ms), "application/json", fichier);
  return r.ok
    ? { ok: true, message: `Sauvegarde chiffrée AES-256-GCM créée. ${r.message}` }
    : { ok: false, message: r.message };
}

/**
 * Decrypts the file's text and replaces the stores it names, in one transaction. Decryption fails before
 * any write, so a wrong pass phrase or an altered file changes nothing.
 */
export async function restaurerSauvegarde(
  fichier: string | Blob,
  phrase: string,
  utilisateur: string,
): Promise<ResultatRestauration> {
  if (typeof fichier !== "string" && (await estSauvegardeAvecPieces(fichier)))
    return restaurerSauvegardeAvecPieces(fichier, phrase, utilisateur || "proprietaire");
  const texteFichier =
    typeof fichier === "string" ? fichier : new TextDecoder().decode(await octetsDe(fichier));
  if (texteFichier.startsWith('{"version":2,'))
    return restaurerSauvegardeAvecPieces(new Blob([texteFichier]), phrase, utilisateur || "proprietaire");
  const chargeUtile = await dechiffrerSauvegarde(JSON.parse(texteFichier), phrase);
  return appliquerDonneesRestaurees(chargeUtile, utilisateur || "proprietaire");
}

/** The one sentence of a failed restore; a readable backup refused by the checks also says which record and why. */
export function erreurRestauration(err: unknown): Error {
  const detail =
    err instanceof Error && err.message.startsWith("Contenu de sauvegarde") ? ` ${err.message}` : "";
  return new Error(`${MESSAGES_SAUVEGARDE.restaurationImpossible}${detail}`, { cause: err });
}

export function messageRestauration(r: ResultatRestauration): string {
  return `Sauvegarde restaurée : ${r.tables} module(s), ${r.lignes} fiche(s).`;
}
