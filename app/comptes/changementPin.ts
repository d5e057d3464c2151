// Change of the signed-in account's PIN: the current PIN first, then the new one typed twice.
import { enUneTransaction, journaliser, ouvrirBase, STORE_COMPTES, STORE_JOURNAL } from "../core";
import type { Compte } from "./compte";
import { empreinteSecret, estPinValide, selAleatoire } from "./crypto";

export const MESSAGES_CHANGEMENT_PIN = {
  actuelIncorrect: "Le code PIN actuel est incorrect.",
  nouveauInvalide: "Le nouveau code PIN doit comporter exactement 6 chiffres.",
  differents: "Les deux nouveaux codes PIN ne correspondent pas.",
  introuvable: "Compte introuvable sur cet appareil.",
  succes: "Code PIN modifié. Utilisez-le dès le prochain déverrouillage.",
} as const;

export interface DemandeChangementPin {
  actuel: string;
  nouveau: string;
  confirmation: string;
}

/**
 * Checks the current PIN against the stored digest, then stores the new digest and the "CHANGEMENT_PIN"
 * entry in one transaction. Any refusal leaves the account as it was.
 */
export async function changerPin(
  idCompte: string,
  demande: DemandeChangementPin,
): Promise<{ ok: boolean; message: string }> {
  const refus = (message: string) => ({ ok: false, message });
  if (!estPinValide(demande.nouveau)) return refus(MESSAGES_CHANGEMENT_PIN.nouveauInvalide);
  if (demande.confirmation !== demande.nouveau) return refus(MESSAGES_CHANGEMENT_PIN.differents);
  const compte = (await (await ouvrirBase()).get(STORE_COMPTES, idCompte)) as Compte | undefined;
  if (!compte) return refus(MESSAGES_CHANGEMENT_PIN.introuvable);
  if ((await empreinteSecret(demande.actuel, compte.sel_hex)) !== compte.pin_hash_hex) {
    return refus(MESSAGES_CHANGEMENT_PIN.actuelIncorrect);
  }
  // A password digest shares the account's salt; an account without one gets a fresh salt.
  const sel_hex = compte.mot_de_passe_hash_hex ? compte.sel_hex : selAleatoire();
  // Digest first: awaiting web cryptography inside the transaction would commit it early.
  const pin_hash_hex = await empreinteSecret(demande.nouveau, sel_hex);
  await enUneTransaction([STORE_COMPTES, STORE_JOURNAL], async (tx) => {
    await tx.objectStore(STORE_COMPTES).put({ ...compte, sel_hex, pin_hash_hex });
    await journaliser(compte.identifiant, "CHANGEMENT_PIN", "compte", compte.identifiant, tx);
  });
  return { ok: true, message: MESSAGES_CHANGEMENT_PIN.succes };
}
