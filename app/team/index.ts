// The team: the team screen, the main device's sharing loop, and what the application uses of the
// collaborator client.
import { catalogue } from "../core";
import type { Compte } from "../comptes/compte";
import type { CompteWifi } from "./clientCollaborateur";
import type { TablesWifi } from "./fileAttente";

export { BanniereWifi } from "./BanniereWifi";
export { EcranEquipe, type ProprietesEcranEquipe } from "./EcranEquipe";
export { usePartageWifi, type PartageWifi } from "./usePartageWifi";
export { EcranConnexionEquipe } from "./EcranConnexionEquipe";
export { apiWifi, clientCollaborateur, detecterCollaborateur, useCollaborateur } from "./useCollaborateur";
export type { Detection } from "./detection";
export type { ConflitWifi } from "./clientCollaborateur";
export { lireJetonStocke } from "./requetesWifi";

/** The application's account shape from the server's public view (no salt, no digests there). */
export function compteDepuisVuePublique(v: CompteWifi | null): Compte | null {
  if (!v) return null;
  return {
    ...v,
    id: v.id,
    identifiant: v.identifiant,
    nom_affiche: typeof v.nom_affiche === "string" ? v.nom_affiche : v.nom_complet,
    nom_complet: v.nom_complet || v.identifiant,
    role: v.role || "lecteur",
    sel_hex: "",
    pin_hash_hex: "",
    actif: true,
    cree_le: typeof v.cree_le === "string" ? v.cree_le : "",
  };
}

/** Records per module id in the collaborator's tables, training records left out. */
export function comptagesDesTables(tables: TablesWifi | null): Record<string, number> {
  const comptes: Record<string, number> = {};
  for (const m of catalogue) {
    comptes[m.id] = (tables?.[m.table] ?? []).filter((f) => f.est_formation !== true).length;
  }
  return comptes;
}
