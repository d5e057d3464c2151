// Collaborator accounts on the main device: creation with its invitation, new invitations, revoke and
// reactivate, validation of a code. Each change is one transaction with its journal entry: a refusal or a
// failure leaves the store as it was.
import {
  enUneTransaction,
  journaliserDans,
  nouvelUuid,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_META,
  type TransactionEcriture,
} from "../core";
import { empreinteSecret, estPinValide, selAleatoire } from "../comptes/crypto";
import type { Compte } from "../comptes/compte";
import {
  ajouterInvitation,
  CLE_INVITATIONS,
  creerInvitation,
  validerCode,
  type Invitation,
} from "./invitations";
import type { Role } from "../comptes/roles";

export const MESSAGES_COLLABORATEUR = {
  saisieIncomplete:
    "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
  identifiantPris: "Cet identifiant existe déjà sur cet appareil.",
} as const;

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: Exclude<Role, "proprietaire">;
  telephone: string;
}

export type Resultat<T> = { ok: false; message: string } | ({ ok: true } & T);

class Refus extends Error {}

async function lireListeDans(tx: TransactionEcriture): Promise<Invitation[]> {
  const e = (await tx.objectStore(STORE_META).get(CLE_INVITATIONS)) as { valeur?: unknown } | undefined;
  return Array.isArray(e?.valeur) ? (e.valeur as Invitation[]) : [];
}

async function ecrireListeDans(tx: TransactionEcriture, liste: Invitation[]): Promise<void> {
  await tx.objectStore(STORE_META).put({ cle: CLE_INVITATIONS, valeur: liste });
}

async function identifiantPris(tx: TransactionEcriture, identifiant: string): Promise<boolean> {
  const tous = (await tx.objectStore(STORE_COMPTES).getAll()) as Compte[];
  return tous.some((c) => String(c.identifiant).toLowerCase() === identifiant);
}

/** Checks, digests, then the account, its invitation and the journal entry in one transaction. */
export async function creerCollaborateur(
  saisie: SaisieCollaborateur,
  utilisateur: string,
  base: string,
): Promise<Resultat<{ compte: Compte; invitation: Invitation; liste: Invitation[] }>> {
  const nomComplet = saisie.nomComplet.trim();
  const identifiant = saisie.identifiant.trim().toLowerCase();
  if (!nomComplet || !identifiant || saisie.motDePasse.length < 6 || !estPinValide(saisie.pin))
    return { ok: false, message: MESSAGES_COLLABORATEUR.saisieIncomplete };
  // Checked before the slow digests too, so a taken identifier answers at once.
  const dejaPris = await enUneTransaction([STORE_COMPTES], (tx) => identifiantPris(tx, identifiant));
  if (dejaPris) return { ok: false, message: MESSAGES_COLLABORATEUR.identifiantPris };

  const sel_hex = selAleatoire();
  // Digests before the transaction: awaiting web cryptography inside it would commit it early.
  const [pin_hash_hex, mot_de_passe_hash_hex] = await Promise.all([
    empreinteSecret(saisie.pin, sel_hex),
    empreinteSecret(saisie.motDePasse, sel_hex),
  ]);
  const compte: Compte = {
    id: nouvelUuid(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: nomComplet,
    role: saisie.role,
    sel_hex,
    pin_hash_hex,
    mot_de_passe_hash_hex,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: saisie.telephone.trim(),
    cree_le: new Date().toISOString(),
  };
  const invitation = creerInvitation(
    compte.id,
    identifiant,
    nomComplet,
    compte.telephone_whatsapp ?? "",
    base,
  );
  try {
    const liste = await enUneTransaction([STORE_COMPTES, STORE_META, STORE_JOURNAL], async (tx) => {
      // Again inside the transaction: another creation may have taken it while the digests ran.
      if (await identifiantPris(tx, identifiant)) throw new Refus(MESSAGES_COLLABORATEUR.identifiantPris);
      await tx.objectStore(STORE_COMPTES).add(compte);
      const nouvelle = ajouterInvitation(await lireListeDans(tx), invitation);
      await ecrireListeDans(tx, nouvelle);
      await journaliserDans(tx, utilisateur, "AJOUT_COLLABORATEUR", identifiant, saisie.role);
      return nouvelle;
    });
    return { ok: true, compte, invitation, liste };
  } catch (e) {
    if (e instanceof Refus) return { ok: false, message: e.message };
    throw e;
  }
}

export function messageCreation(invitation: Invitation): string {
  return `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`;
}

/** A new invitation for an existing account; earlier ones stay valid until they expire or are used. */
export async function inviterDeNouveau(
  compte: Compte,
  base: string,
): Promise<{ invitation: Invitation; liste: Invitation[] }> {
  const invitation = creerInvitation(
    compte.id,
    compte.identifiant,
    compte.nom_complet,
    compte.telephone_whatsapp ?? "",
    base,
  );
  const liste = await enUneTransaction([STORE_META], async (tx) => {
    const nouvelle = ajouterInvitation(await lireListeDans(tx), invitation);
    await ecrireListeDans(tx, nouvelle);
    return nouvelle;
  });
  return { invitation, liste };
}

export function messageNouvelleInvitation(compte: Compte, invitation: Invitation): string {
  return `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.`;
}

/** Revokes an active collaborator or reactivates a revoked one; the owner is never changed (null). */
export async function basculerAcces(compte: Compte, utilisateur: string): Promise<Compte | null> {
  if (compte.role === "proprietaire") return null;
  return enUneTransaction([STORE_COMPTES, STORE_JOURNAL], async (tx) => {
    const store = tx.objectStore(STORE_COMPTES);
    const stocke = ((await store.get(compte.id)) as Compte | undefined) ?? compte;
    if (stocke.role === "proprietaire") return null;
    const change: Compte = { ...stocke, actif: !stocke.actif };
    await store.put(change);
    await journaliserDans(
      tx,
      utilisateur,
      change.actif ? "REACTIVATION_COLLAB" : "REVOCATION_COLLAB",
      change.identifiant,
      String(change.role),
    );
    return change;
  });
}

/**
 * Gives a collaborator "Tous les biens" (null) or the listed properties. The LAN server filters what the
 * account reads and refuses its changes elsewhere; the owner is never restricted (null).
 */
export async function changerPerimetre(
  compte: Compte,
  biens: readonly string[] | null,
  utilisateur: string,
): Promise<Compte | null> {
  if (compte.role === "proprietaire") return null;
  const codes = biens === null ? null : [...new Set(biens.map((b) => b.trim()).filter(Boolean))].sort();
  return enUneTransaction([STORE_COMPTES, STORE_JOURNAL], async (tx) => {
    const store = tx.objectStore(STORE_COMPTES);
    const stocke = ((await store.get(compte.id)) as Compte | undefined) ?? compte;
    if (stocke.role === "proprietaire") return null;
    const change: Compte = { ...stocke };
    if (codes === null) delete change.perimetre_biens;
    else change.perimetre_biens = codes;
    await store.put(change);
    await journaliserDans(
      tx,
      utilisateur,
      "PERIMETRE_COLLAB",
      change.identifiant,
      codes === null ? LIBELLE_TOUS_LES_BIENS : codes.join(", "),
    );
    return change;
  });
}

export const LIBELLE_TOUS_LES_BIENS = "Tous les biens";

/** The properties of an account as the Équipe screen shows them. */
export function textePerimetre(compte: Compte): string {
  if (compte.role === "proprietaire" || !Array.isArray(compte.perimetre_biens)) return LIBELLE_TOUS_LES_BIENS;
  return compte.perimetre_biens.length ? compte.perimetre_biens.join(", ") : "Aucun bien";
}

export function messagePerimetre(compte: Compte): string {
  return `Biens de ${compte.identifiant} : ${textePerimetre(compte)}.`;
}

export function messageAcces(compte: Compte): string {
  return compte.actif
    ? `Compte ${compte.identifiant} réactivé.`
    : `Accès de ${compte.identifiant} révoqué immédiatement.`;
}

/** Validation of a code typed on the main device: every invitation with it becomes "consommee". */
export async function validerInvitation(
  saisie: string,
  maintenant = Date.now(),
): Promise<Resultat<{ invitation: Invitation; liste: Invitation[] }>> {
  try {
    return await enUneTransaction([STORE_META, STORE_JOURNAL], async (tx) => {
      const r = validerCode(await lireListeDans(tx), saisie, maintenant);
      if (!r.ok) throw new Refus(r.message);
      await ecrireListeDans(tx, r.liste);
      await journaliserDans(
        tx,
        r.invitation.identifiant,
        "INVITATION_VALIDEE",
        r.invitation.code,
        "15min_ok",
      );
      return r;
    });
  } catch (e) {
    if (e instanceof Refus) return { ok: false, message: e.message };
    throw e;
  }
}
