// Signed-in marker and the start-up decision between wizard, PIN screen and working frame.
import type { Compte } from "../comptes/compte";

/** Per-window session storage: survives a reload, not a restart of the application. */
export const CLE_SESSION = "vantro-session-uid";

export const RAISON_DEMARRAGE = "Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.";
export const RAISON_MANUELLE = "Session verrouillée manuellement.";
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = "Verrouillage automatique après 15 minutes en arrière-plan.";
export const RAISON_COMPTE_DISPARU =
  "Sauvegarde restaurée : votre compte n'en fait pas partie. Connectez-vous avec un compte de la sauvegarde.";

export function lireMarqueurSession(): string | null {
  try {
    return sessionStorage.getItem(CLE_SESSION);
  } catch {
    return null;
  }
}

export function ecrireMarqueurSession(idCompte: string): void {
  try {
    sessionStorage.setItem(CLE_SESSION, idCompte);
  } catch {
    // Without session storage a reload simply asks for the PIN again.
  }
}

export function effacerMarqueurSession(): void {
  try {
    sessionStorage.removeItem(CLE_SESSION);
  } catch {
    // Nothing stored, nothing to remove.
  }
}

export type EtatDemarrage =
  | { etat: "assistant" }
  | { etat: "connecte"; compte: Compte }
  | { etat: "verrouille"; compte: Compte; raison: string };

/** What start-up shows on the main device: the marker signs its active account back in after a reload. */
export function etatDemarrage(comptes: Compte[]): EtatDemarrage {
  if (comptes.length === 0) return { etat: "assistant" };
  const id = lireMarqueurSession();
  const compte = id ? comptes.find((c) => c.id === id && c.actif) : undefined;
  if (compte) return { etat: "connecte", compte };
  return { etat: "verrouille", compte: comptes[0], raison: RAISON_DEMARRAGE };
}
