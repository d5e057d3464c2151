// What the LAN server needs to know of the catalogue to give each collaborator its share of the records: the
// field that ties a record to its property, what an account without money figures receives of each store,
// and who collected a payment. Drawn from the catalogue, so a new module or field is covered as it comes.
import {
  CATEGORIE_LOYER,
  catalogue,
  champsSansMontants,
  TABLE_BIENS,
  TABLE_TRESORERIE,
  type DefinitionModule,
} from "../core";

export interface RegleSansMontants {
  /** Fields removed from each record. */
  masques?: string[];
  /** Only the records whose `champ` holds one of `valeurs` are sent. */
  lignes?: { champ: string; valeurs: string[] };
}

export interface ReglesAcces {
  liens_bien: Record<string, string>;
  sans_montants: Record<string, RegleSansMontants>;
  collecteur: Record<string, string>;
}

/** The field holding a record's property code: the property's own code, else its reference to a property. */
function lienBien(m: DefinitionModule): string | undefined {
  if (m.table === TABLE_BIENS) return m.champs[0]?.cle;
  return m.champs.find((c) => c.type === "reference" && c.reference === TABLE_BIENS)?.cle;
}

/**
 * Without money figures a collaborator still collects rent: receipts and leases come whole (what is owed is
 * what he asks for), the treasury only as the rent payments that make the receipts' sums; every other store
 * comes without its amounts (the deadlines of taxes, the works to follow).
 */
function sansMontants(m: DefinitionModule): RegleSansMontants {
  if (m.table === TABLE_TRESORERIE)
    return { lignes: { champ: "categorie_flux", valeurs: [CATEGORIE_LOYER] } };
  const masques = champsSansMontants(m);
  return masques.length ? { masques } : {};
}

export function reglesAcces(modules: readonly DefinitionModule[] = catalogue): ReglesAcces {
  const regles: ReglesAcces = { liens_bien: {}, sans_montants: {}, collecteur: {} };
  for (const m of modules) {
    const lien = lienBien(m);
    if (lien) regles.liens_bien[m.table] = lien;
    regles.sans_montants[m.table] = sansMontants(m);
    // Payments and cash handovers name their collaborator: his own stay visible to him (cash held).
    if (m.table === TABLE_TRESORERIE) regles.collecteur[m.table] = "encaisse_par";
  }
  return regles;
}
