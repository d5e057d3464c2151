// First run: the owner account and the first organisation profile.
import {
  enUneTransaction,
  journaliser,
  nouvelUuid,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_PARAMETRES,
} from "../core";
import type { Compte } from "./compte";
import { empreinteSecret, selAleatoire } from "./crypto";
import type { Structure } from "../core/structure";

/**
 * Stores the account, the profile and the "INITIALISATION" entry in one transaction: a failure leaves
 * the device without an account, so the wizard simply shows again. The PIN itself is never kept.
 */
export async function creerCompteProprietaire(
  identifiant: string,
  pin: string,
  structure: Structure,
): Promise<Compte> {
  const sel_hex = selAleatoire();
  // Digest first: awaiting web cryptography inside the transaction would commit it early.
  const pin_hash_hex = await empreinteSecret(pin, sel_hex);
  const compte: Compte = {
    id: nouvelUuid(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: structure.signataireNom || identifiant,
    role: "proprietaire",
    sel_hex,
    pin_hash_hex,
    actif: true,
    cree_le: new Date().toISOString(),
  };
  await enUneTransaction([STORE_COMPTES, STORE_PARAMETRES, STORE_JOURNAL], async (tx) => {
    await tx.objectStore(STORE_COMPTES).add(compte);
    await tx.objectStore(STORE_PARAMETRES).put({ cle: "structure", valeur: structure });
    await journaliser(identifiant, "INITIALISATION", "appareil_maitre", structure.nomOrganisme, tx);
  });
  return compte;
}
