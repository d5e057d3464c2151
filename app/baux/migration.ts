// "Créer les baux depuis les quittances": before leases existed, a tenancy was only implied by the receipts of
// one property code and tenant name. This proposes one lease per tenancy found today, for the owner to check,
// and ties that tenancy's receipts to it so its arrears are carried.
import { cleMois, lireDate, moisDeQuittance, valeurNumerique, type ValeursFiche } from "../core";
import { cleDate, estCaution, texte } from "./compte";

/** Property code and tenant name, trimmed and case-insensitive: two properties are two tenancies. */
export function cleLocation(f: ValeursFiche): string {
  return `${texte(f.code_bien).toLowerCase()}\u0000${texte(f.locataire_nom).toLowerCase()}`;
}

const ordre = (f: ValeursFiche) => {
  const m = moisDeQuittance(f);
  return `${m ? cleMois(m) : ""}|${cleDate(f.date_echeance)}|${texte(f.modifie_le)}`;
};

export interface PropositionBail {
  /** Values of the lease to create. */
  bail: ValeursFiche;
  /** Ids of the receipts of that tenancy, to tie to the lease. */
  quittances: string[];
}

/** The first day of the month of the earliest receipt: when the tenancy is known to have started. */
function debutDepuis(quittances: readonly ValeursFiche[]): string {
  let premier = "";
  let date = "";
  for (const q of quittances) {
    const m = moisDeQuittance(q);
    if (!m) continue;
    const cle = cleMois(m);
    if (!premier || cle < premier) {
      premier = cle;
      date = `01/${String(m.mois).padStart(2, "0")}/${String(m.annee).padStart(4, "0")}`;
    }
  }
  return date;
}

/** The lease number every receipt of a tenancy names, or "" when they name none or several. */
function numeroCommun(groupe: readonly ValeursFiche[]): string {
  const numeros = new Set(groupe.map((q) => texte(q.numero_bail)));
  const [seul] = numeros;
  return numeros.size === 1 ? seul : "";
}

/**
 * Whether a receipt is held by a lease of the list: its "N° bail" names one. A number whose lease is gone
 * (deleted, or never brought over with receipts imported from elsewhere) holds nothing.
 */
export function quittanceSansBail(q: ValeursFiche, numerosBaux: ReadonlySet<string>): boolean {
  return !numerosBaux.has(texte(q.numero_bail));
}

export const numerosDesBaux = (baux: readonly ValeursFiche[]): Set<string> =>
  new Set(baux.map((b) => texte(b.numero_bail)).filter(Boolean));

/**
 * One lease per tenancy of receipts that no lease holds yet. A deposit receipt ("Caution réglée") gives the
 * deposit and never ends the tenancy; the rent, due day and phone come from the latest rent receipt. A
 * tenancy whose receipts all name the same missing lease gets that lease's number back.
 */
export function bauxDepuisQuittances(
  quittances: readonly ValeursFiche[],
  bauxExistants: readonly ValeursFiche[],
  maintenant: Date = new Date(),
): PropositionBail[] {
  const existants = numerosDesBaux(bauxExistants);
  const groupes = new Map<string, ValeursFiche[]>();
  for (const q of quittances) {
    if (!quittanceSansBail(q, existants) || !texte(q.code_bien) || !texte(q.locataire_nom)) continue;
    if (q.statut === "Annulée") continue;
    const cle = cleLocation(q);
    const g = groupes.get(cle);
    if (g) g.push(q);
    else groupes.set(cle, [q]);
  }
  const pris = new Set(existants);
  const annee = maintenant.getFullYear();
  let suivant = maintenant.getTime() % 10000;
  const numero = () => {
    for (;;) {
      const n = `BAI-${annee}-${String(suivant++ % 10000).padStart(4, "0")}`;
      if (!pris.has(n)) {
        pris.add(n);
        return n;
      }
    }
  };
  const propositions: PropositionBail[] = [];
  // A number named by one tenancy alone goes back to it; two tenancies naming it both get new ones.
  const tenancesParNumero = new Map<string, number>();
  for (const groupe of groupes.values()) {
    const n = numeroCommun(groupe);
    if (n) tenancesParNumero.set(n, (tenancesParNumero.get(n) ?? 0) + 1);
  }
  for (const [n, tenances] of tenancesParNumero) if (tenances === 1) pris.add(n);
  for (const groupe of groupes.values()) {
    const commun = numeroCommun(groupe);
    const loyers = groupe.filter((q) => !estCaution(q)).sort((a, b) => ordre(a).localeCompare(ordre(b)));
    const cautions = groupe.filter(estCaution);
    const derniere = loyers.at(-1) ?? groupe[0];
    const depot = cautions.reduce((t, q) => t + valeurNumerique(q.montant_verse), 0);
    propositions.push({
      bail: {
        numero_bail: commun && tenancesParNumero.get(commun) === 1 ? commun : numero(),
        code_bien: texte(derniere.code_bien),
        lot: texte(derniere.lot),
        locataire_nom: texte(derniere.locataire_nom),
        telephone: texte(derniere.telephone),
        date_debut: debutDepuis(loyers.length ? loyers : groupe),
        loyer_mensuel: loyers.length ? valeurNumerique(derniere.prix_unitaire) : 0,
        jour_echeance: lireDate(derniere.date_echeance)?.jour ?? 1,
        ...(depot > 0 ? { depot_garantie: depot } : {}),
        mode_paiement: texte(derniere.mode_encaissement),
        statut: "En cours",
        observations: "Bail créé depuis les quittances existantes : vérifiez les dates, le lot et le loyer.",
        est_exemple: false,
      },
      quittances: groupe.map((q) => texte(q.id)),
    });
  }
  return propositions.sort((a, b) =>
    `${texte(a.bail.code_bien)}|${texte(a.bail.locataire_nom)}`.localeCompare(
      `${texte(b.bail.code_bien)}|${texte(b.bail.locataire_nom)}`,
      "fr",
    ),
  );
}
