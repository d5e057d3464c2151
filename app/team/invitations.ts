// Invitations of collaborators: a 6-digit code valid 15 minutes, its link, its WhatsApp message, and the list
// of the 30 newest kept in `meta`.
import { lireMeta } from "../core";

export const DUREE_INVITATION_MS = 900_000;
export const MAX_INVITATIONS = 30;
export const CLE_INVITATIONS = "invitations_equipe";

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: "active" | "consommee" | string;
}

export const MESSAGES_INVITATION = {
  consommee: "Cette invitation a déjà été utilisée.",
  expiree: "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.",
  codeInvalide: "Saisissez le code d'invitation à 6 chiffres.",
  introuvable: "Aucun code d'invitation correspondant trouvé sur cet appareil maître.",
} as const;

/** 32 random bits modulo 1 000 000, with its leading zeros. */
export function codeInvitation(): string {
  const mot = new Uint32Array(1);
  crypto.getRandomValues(mot);
  return String(mot[0] % 1_000_000).padStart(6, "0");
}

export function lienInvitation(base: string, code: string): string {
  return `${base.replace(/\/+$/, "")}/rejoindre-equipe?invite=${code}`;
}

export function creerInvitation(
  collaborateurId: string,
  identifiant: string,
  nomComplet: string,
  telephone: string,
  base: string,
  maintenant = Date.now(),
): Invitation {
  const code = codeInvitation();
  const expire = maintenant + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: collaborateurId,
    identifiant,
    nom_complet: nomComplet,
    telephone_whatsapp: telephone,
    lien_local: lienInvitation(base, code),
    cree_le: new Date(maintenant).toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: "active",
  };
}

export type Verification = { valide: true } | { valide: false; raison: string };

export function verifierInvitation(invitation: Invitation, maintenant = Date.now()): Verification {
  if (invitation.statut === "consommee") return { valide: false, raison: MESSAGES_INVITATION.consommee };
  if (maintenant > Date.parse(invitation.expire_le))
    return { valide: false, raison: MESSAGES_INVITATION.expiree };
  return { valide: true };
}

/** The new invitation at the head, the list cut to the 30 newest. */
export function ajouterInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, MAX_INVITATIONS);
}

/** Expiry in local time as "14:05". */
function heureLocale(iso: string): string {
  const d = new Date(iso);
  return `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
}

export function messageInvitation(
  nomApplication: string,
  invitation: Invitation,
  nomWifi: string,
  nomProprietaire: string,
): string {
  const wifi = nomWifi.trim() || "le réseau Wi-Fi de l'équipe";
  return [
    "*VANTRO | Invitation à rejoindre l'équipe*",
    "",
    `Bonjour *${invitation.nom_complet}*,`,
    "",
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    "",
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${wifi}. L'appareil maître doit être allumé et le partage local actif.`,
    "",
    "*2. Ouvrez votre invitation*",
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureLocale(invitation.expire_le)}*, soit 15 minutes après sa génération.`,
    "",
    "*3. Connectez-vous à votre compte*",
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    "",
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join("\n");
}

export type ResultatValidation =
  { ok: false; message: string } | { ok: true; invitation: Invitation; liste: Invitation[] };

/** The card "Vérifier un code": the first invitation with the code decides; all with it are marked used. */
export function validerCode(
  liste: readonly Invitation[],
  saisie: string,
  maintenant = Date.now(),
): ResultatValidation {
  const code = saisie.trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, message: MESSAGES_INVITATION.codeInvalide };
  const invitation = liste.find((i) => i.code === code);
  if (!invitation) return { ok: false, message: MESSAGES_INVITATION.introuvable };
  const v = verifierInvitation(invitation, maintenant);
  if (!v.valide) return { ok: false, message: v.raison };
  return {
    ok: true,
    invitation,
    liste: liste.map((i) => (i.code === code ? { ...i, statut: "consommee" } : i)),
  };
}

export function messageValidation(invitation: Invitation): string {
  return `Invitation ${invitation.code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`;
}

/** The stored list; an absent or damaged one reads as empty. */
export async function lireInvitations(): Promise<Invitation[]> {
  const valeur = await lireMeta(CLE_INVITATIONS);
  return Array.isArray(valeur) ? (valeur as Invitation[]) : [];
}

/** The list as the server needs it: `expire_le_ms` filled from `expire_le` where missing. */
export function invitationsPourInstantane(liste: readonly Invitation[]): Invitation[] {
  return liste.map((i) =>
    typeof i.expire_le_ms === "number" ? i : { ...i, expire_le_ms: Date.parse(i.expire_le) },
  );
}
