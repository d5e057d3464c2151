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
