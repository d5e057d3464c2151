// Account record of the `comptes` store: the owner and the collaborators.
import type { Role } from "./roles";

export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: Role | string;
  sel_hex: string;
  pin_hash_hex: string;
  /** Collaborators only: the owner has no password. */
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  /** Collaborators only: the codes of the properties the account works on; absent for "Tous les biens". */
  perimetre_biens?: string[] | null;
  cree_le: string;
}

/**
 * The signed-in account once the stored accounts were read again (after a restore, or a change made
 * elsewhere): the same object when nothing changed, the stored version when it did, and nobody when the
 * account is gone or was disabled, so that its old rights never outlive the data that gave them.
 */
export function compteApresRechargement(courant: Compte | null, stockes: readonly Compte[]): Compte | null {
  if (!courant) return courant;
  const stocke = stockes.find((c) => c.id === courant.id);
  if (!stocke || !stocke.actif) return null;
  return JSON.stringify(stocke) === JSON.stringify(courant) ? courant : stocke;
}

/**
 * Whether a property is among those the account works on: every one, unless the owner gave the account a
 * list (the owner's own account is never restricted). The LAN server applies the same rule to what it sends.
 */
export function bienDansPerimetre(
  compte: Pick<Compte, "role" | "perimetre_biens">,
  codeBien: unknown,
): boolean {
  if (compte.role === "proprietaire" || !Array.isArray(compte.perimetre_biens)) return true;
  const code = typeof codeBien === "string" || typeof codeBien === "number" ? String(codeBien).trim() : "";
  return code !== "" && compte.perimetre_biens.includes(code);
}
