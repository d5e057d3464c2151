// Export and restore of the encrypted backup: all business records and the organisation profile.
import { appliquerDonneesRestaurees, catalogue, ouvrirBase, type ResultatRestauration } from "../core";
import { enregistrerFichier, texteVersBase64 } from "../documents";
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  LONGUEUR_MIN_PHRASE,
  nomFichierSauvegarde,
  serialiserEnveloppe,
} from "./enveloppe";
import type { Structure } from "../core/structure";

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

/** Plain payload: the profile held in memory, then every module store in catalogue order. */
export async function construireChargeUtile(
  structure: Structure,
  ms: number,
): Promise<Record<string, unknown>> {
  const db = await ouvrirBase();
  const tables = catalogue.map((m) => m.table);
  const tx = db.transaction(tables, "readonly");
  const contenus = await Promise.all(tables.map((t) => tx.objectStore(t).getAll()));
  const chargeUtile: Record<string, unknown> = {
    application: IDENTIFIANT_PAQUET,
    exporte_le: new Date(ms).toISOString(),
    structure,
  };
  tables.forEach((t, i) => (chargeUtile[t] = contenus[i]));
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
  const enveloppe = await chiffrerSauvegarde(await construireChargeUtile(structure, ms), phrase);
  const fichier = serialiserEnveloppe(enveloppe);
  const r = await enregistrerFichier(
    nomFichierSauvegarde(ms),
    "application/json",
    texteVersBase64(fichier),
    false,
  );
  return r.ok
    ? { ok: true, message: `Sauvegarde chiffrée AES-256-GCM créée. ${r.message}` }
    : { ok: false, message: r.message };
}

/**
 * Decrypts the file's text and replaces the stores it names, in one transaction. Decryption fails before
 * any write, so a wrong pass phrase or an altered file changes nothing.
 */
export async function restaurerSauvegarde(
  texteFichier: string,
  phrase: string,
  utilisateur: string,
): Promise<ResultatRestauration> {
  const chargeUtile = await dechiffrerSauvegarde(JSON.parse(texteFichier), phrase);
  return appliquerDonneesRestaurees(chargeUtile, utilisateur || "proprietaire");
}

export function messageRestauration(r: ResultatRestauration): string {
  return `Sauvegarde restaurée : ${r.tables} module(s), ${r.lignes} fiche(s).`;
}
