// Role model: an account's permissions follow from its role alone.

export type Role = "proprietaire" | "gestionnaire" | "operateur" | "lecteur";

export interface Permissions {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

const AUCUNE: Permissions = {
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
};

const PERMISSIONS: Record<Role, Permissions> = {
  proprietaire: {
    peutEcrire: true,
    peutSupprimer: true,
    peutGererEquipe: true,
    peutGererParametres: true,
    peutVoirAudit: true,
  },
  gestionnaire: { ...AUCUNE, peutEcrire: true, peutSupprimer: true, peutVoirAudit: true },
  operateur: { ...AUCUNE, peutEcrire: true },
  lecteur: AUCUNE,
};

const LIBELLES: Record<Role, string> = {
  proprietaire: "Propriétaire",
  gestionnaire: "Gestionnaire",
  operateur: "Opérateur",
  lecteur: "Lecteur",
};

function estRole(role: unknown): role is Role {
  return typeof role === "string" && Object.prototype.hasOwnProperty.call(PERMISSIONS, role);
}

/** The five permission flags of a role; an unknown role, or none, has none of them. */
export function permissionsDuRole(role: unknown): Permissions {
  return { ...(estRole(role) ? PERMISSIONS[role] : AUCUNE) };
}

/** Display label of a role; anything outside the table reads as "Lecteur". */
export function libelleRole(role: unknown): string {
  return estRole(role) ? LIBELLES[role] : LIBELLES.lecteur;
}

/** The net return report shows the whole portfolio's money: the owner and managers only. */
export function peutVoirRentabilite(role: unknown): boolean {
  return role === "proprietaire" || role === "gestionnaire";
}
