// A lease's account: what its receipts asked, what was paid and when, the arrears carried and the credit left
// by advances. Pure functions over the records of the rentals and the treasury, whatever store they came from.
//
// A payment is a treasury movement of its own (one record per payment, never an edit of the receipt), so two
// payments recorded on two devices are two records and both survive an exchange. Within a lease, the money
// paid settles the receipts oldest first: an advance settles the next receipts, and arrears paid on a later
// receipt settle the earlier one.
import {
  CATEGORIE_LOYER,
  cleMois,
  codeAuto,
  cleTriDate,
  dateDuJour,
  moisDeQuittance,
  validerDate,
  valeurNumerique,
  type ValeursFiche,
} from "../core";

export const STATUT_CAUTION = "Caution réglée";
export const STATUT_PAYE = "Payé";
export const STATUT_PARTIEL = "Partiel";
const ANNULEE = "Annulée";
const PREVU = "Prévu";

export const texte = (v: unknown) => (v === undefined || v === null ? "" : String(v).trim());

/**
 * What is wrong with the date of money received ("JJ/MM/AAAA"), or null: it must be a real day and not come
 * after today, for no one has received money tomorrow (2099 typed for 2026 would file it out of every year).
 * `quoi` names the date in the message ("La date d'encaissement").
 */
export function erreurDateRecue(date: string, quoi: string, maintenant: Date = new Date()): string | null {
  const r = validerDate(date);
  if (!r.valide) return r.erreur ?? `${quoi} est invalide.`;
  const jour = dateDuJour(maintenant);
  return cleTriDate(date) > cleTriDate(jour)
    ? `${quoi} ne peut pas être postérieure à aujourd'hui (${jour}).`
    : null;
}

/**
 * A treasury movement as the lease's operations record it (a payment, a deposit, a handover, a settlement):
 * its id is chosen once per operation and names the operation too, so the same movement sent twice is one
 * record.
 */
export function mouvementCaisse(
  id: string,
  date: string,
  type: "Entrée" | "Sortie",
  champs: ValeursFiche,
): ValeursFiche {
  return {
    id,
    op_uuid: `op-${id}`,
    reference_mvt: codeAuto("CAI"),
    date_mvt: date,
    type_mouvement: type,
    ...champs,
    est_exemple: false,
  };
}

/** What one receipt asks: months billed × monthly amount, never negative. */
export function totalQuittance(f: ValeursFiche): number {
  return Math.max(0, valeurNumerique(f.quantite) * valeurNumerique(f.prix_unitaire));
}

/** A deposit is money owed back, never rent: it stays out of accounts, rents and income. */
export function estCaution(f: ValeursFiche): boolean {
  return texte(f.statut) === STATUT_CAUTION;
}

/** A receipt that counts in its lease's account. */
export function quittanceComptee(f: ValeursFiche): boolean {
  return texte(f.statut) !== ANNULEE && !estCaution(f);
}

/** A treasury movement that records a rent payment: linked to a receipt or a lease, money in, not cancelled. */
export function estPaiementLoyer(m: ValeursFiche): boolean {
  if (!texte(m.quittance_id) && !texte(m.numero_bail)) return false;
  if (texte(m.categorie_flux) !== CATEGORIE_LOYER) return false;
  if (m.statut === ANNULEE || m.statut === PREVU) return false;
  return texte(m.type_mouvement).toLowerCase().includes("entr");
}

/**
 * Rent given back to a tenant (an advance refunded at the lease's closing): a rent movement out, tied to a
 * lease, not cancelled. It takes back from the lease's account what the tenant had paid ahead.
 */
export function estRemboursementLoyer(m: ValeursFiche): boolean {
  if (!texte(m.numero_bail)) return false;
  if (texte(m.categorie_flux) !== CATEGORIE_LOYER) return false;
  if (m.statut === ANNULEE || m.statut === PREVU) return false;
  return !texte(m.type_mouvement).toLowerCase().includes("entr");
}

/** Sort key of a date "JJ/MM/AAAA" ("AAAA-MM-JJ"), or "" when it is none. */
export function cleDate(v: unknown): string {
  const t = texte(v);
  return /^\d{2}\/\d{2}\/\d{4}$/.test(t) ? cleTriDate(t) : "";
}

/** Receipts of a lease, oldest first: billed month, due date, number. */
function ordreQuittance(f: ValeursFiche): string {
  const m = moisDeQuittance(f);
  return `${m ? cleMois(m) : "9999-99"}|${cleDate(f.date_echeance) || "9999"}|${texte(f.reference_loyer)}`;
}

export interface Paiement {
  id: string;
  date: string;
  montant: number;
  mode: string;
  referenceTransaction: string;
  encaissePar: string;
  quittanceId: string;
  referenceQuittance: string;
}

export function lirePaiement(m: ValeursFiche): Paiement {
  return {
    id: texte(m.id),
    date: texte(m.date_mvt),
    montant: valeurNumerique(m.montant_mvt),
    mode: texte(m.mode_paiement),
    referenceTransaction: texte(m.reference_transaction),
    encaissePar: texte(m.encaisse_par),
    quittanceId: texte(m.quittance_id),
    referenceQuittance: texte(m.reference_loyer),
  };
}

/** Payments by date, then id, so every device lists them in the same order. */
const parDate = (a: Paiement, b: Paiement) =>
  (cleDate(a.date) || a.date).localeCompare(cleDate(b.date) || b.date) || a.id.localeCompare(b.id);

/** Receipts and payments grouped by lease number, and payments by receipt id; built once per read. */
export interface IndexComptes {
  quittances: Map<string, ValeursFiche[]>;
  paiements: Map<string, Paiement[]>;
  paiementsParQuittance: Map<string, Paiement[]>;
  /** Money given back to the tenant, by lease number. */
  remboursements: Map<string, Paiement[]>;
}

export function indexerComptes(
  quittances: readonly ValeursFiche[],
  mouvements: readonly ValeursFiche[],
): IndexComptes {
  const index: IndexComptes = {
    quittances: new Map(),
    paiements: new Map(),
    paiementsParQuittance: new Map(),
    remboursements: new Map(),
  };
  const ajouter = <T>(carte: Map<string, T[]>, cle: string, v: T) => {
    const l = carte.get(cle);
    if (l) l.push(v);
    else carte.set(cle, [v]);
  };
  const bailDeQuittance = new Map<string, string>();
  for (const q of quittances) {
    const bail = texte(q.numero_bail);
    if (bail) bailDeQuittance.set(texte(q.id), bail);
    if (bail && quittanceComptee(q)) ajouter(index.quittances, bail, q);
  }
  for (const m of mouvements) {
    if (estRemboursementLoyer(m)) ajouter(index.remboursements, texte(m.numero_bail), lirePaiement(m));
    if (!estPaiementLoyer(m)) continue;
    const p = lirePaiement(m);
    if (p.quittanceId) ajouter(index.paiementsParQuittance, p.quittanceId, p);
    // The receipt's lease wins: a payment recorded before its receipt was tied to a lease follows it.
    const bail = bailDeQuittance.get(p.quittanceId) ?? texte(m.numero_bail);
    if (bail) ajouter(index.paiements, bail, p);
  }
  for (const l of index.quittances.values())
    l.sort((a, b) => ordreQuittance(a).localeCompare(ordreQuittance(b)));
  for (const l of index.paiements.values()) l.sort(parDate);
  for (const l of index.paiementsParQuittance.values()) l.sort(parDate);
  for (const l of index.remboursements.values()) l.sort(parDate);
  return index;
}

export interface LigneCompte {
  date: string;
  libelle: string;
  mode: string;
  /** What the line asks (a receipt). */
  du: number;
  /** What the line pays. */
  paye: number;
  /** Owed after the line: above zero the tenant owes, below zero the tenant has credit. */
  solde: number;
}

export interface CompteBail {
  numeroBail: string;
  /** Sum of the receipts. */
  du: number;
  /** Sum of the money paid, on any date, less what was given back. */
  paye: number;
  /** `du` − `paye`: above zero owed, below zero credit. */
  solde: number;
  /** Owed for the receipts already due today, less every payment; below zero, credit. */
  duAujourdhui: number;
  /** Due date of the oldest receipt not fully settled ("" when all are). */
  plusAncienneEcheance: string;
  /** What each receipt gets of the money paid, oldest first (receipt id → amount). */
  regle: Map<string, number>;
  lignes: LigneCompte[];
  quittances: ValeursFiche[];
  paiements: Paiement[];
}

/** Money paid on the lease outside payment entries: amounts typed on its receipts (before entries existed). */
function payeSurQuittances(quittances: readonly ValeursFiche[]): number {
  return quittances.reduce((t, q) => t + Math.max(0, valeurNumerique(q.montant_verse)), 0);
}

export function compteDuBail(numeroBail: string, index: IndexComptes, aujourdhui: string): CompteBail {
  const quittances = index.quittances.get(numeroBail) ?? [];
  const paiements = index.paiements.get(numeroBail) ?? [];
  const remboursements = index.remboursements.get(numeroBail) ?? [];
  const du = quittances.reduce((t, q) => t + totalQuittance(q), 0);
  const paye =
    payeSurQuittances(quittances) +
    paiements.reduce((t, p) => t + p.montant, 0) -
    remboursements.reduce((t, p) => t + p.montant, 0);
  const regle = new Map<string, number>();
  let reste = paye;
  let plusAncienneEcheance = "";
  let duEchu = 0;
  for (const q of quittances) {
    const total = totalQuittance(q);
    const part = Math.min(total, Math.max(0, reste));
    reste -= part;
    regle.set(texte(q.id), part);
    if (part < total && !plusAncienneEcheance) plusAncienneEcheance = texte(q.date_echeance);
    const echeance = cleDate(q.date_echeance);
    if (echeance && echeance <= aujourdhui) duEchu += total;
  }

  // The statement's lines: receipts on their due date, payments on their own date, a running balance.
  type Evenement = { cle: string; ligne: Omit<LigneCompte, "solde"> };
  const evenements: Evenement[] = [];
  for (const q of quittances) {
    const periode = texte(q.periode_loyer);
    evenements.push({
      cle: `${cleDate(q.date_echeance) || "9999"}|0|${ordreQuittance(q)}`,
      ligne: {
        date: texte(q.date_echeance),
        libelle: `Quittance ${texte(q.reference_loyer)}${periode ? ` — ${periode}` : ""}`,
        mode: "",
        du: totalQuittance(q),
        paye: 0,
      },
    });
    const saisi = Math.max(0, valeurNumerique(q.montant_verse));
    if (saisi > 0) {
      const date = texte(q.date_encaissement) || texte(q.date_echeance);
      evenements.push({
        cle: `${cleDate(date) || "9999"}|1|${ordreQuittance(q)}`,
        ligne: {
          date,
          libelle: `Paiement saisi sur la quittance ${texte(q.reference_loyer)}`,
          mode: texte(q.mode_encaissement),
          du: 0,
          paye: saisi,
        },
      });
    }
  }
  for (const p of paiements) {
    const transaction = p.referenceTransaction ? ` (réf. ${p.referenceTransaction})` : "";
    evenements.push({
      cle: `${cleDate(p.date) || "9999"}|1|${p.id}`,
      ligne: {
        date: p.date,
        libelle: `Paiement${p.referenceQuittance ? ` — quittance ${p.referenceQuittance}` : ""}${transaction}`,
        mode: p.mode,
        du: 0,
        paye: p.montant,
      },
    });
  }
  // A refund is owed to the tenant's account as a receipt is: it takes back the credit.
  for (const r of remboursements)
    evenements.push({
      cle: `${cleDate(r.date) || "9999"}|2|${r.id}`,
      ligne: { date: r.date, libelle: "Avance restituée au locataire", mode: r.mode, du: r.montant, paye: 0 },
    });
  evenements.sort((a, b) => a.cle.localeCompare(b.cle));
  let solde = 0;
  const lignes = evenements.map(({ ligne }) => {
    solde += ligne.du - ligne.paye;
    return { ...ligne, solde };
  });

  return {
    numeroBail,
    du,
    paye,
    solde: du - paye,
    duAujourdhui: duEchu - paye,
    plusAncienneEcheance,
    regle,
    lignes,
    quittances,
    paiements,
  };
}

/**
 * The receipts as they read once their payments are counted: "Montant encaissé" is what settles each one
 * (its lease's money, oldest receipt first; a receipt without a lease, its own amount and its payments),
 * the arrears and the status follow. The stored record stays as it was.
 */
export function quittancesAvecPaiements(
  quittances: readonly ValeursFiche[],
  mouvements: readonly ValeursFiche[],
  aujourdhui: string,
): ValeursFiche[] {
  const index = indexerComptes(quittances, mouvements);
  const regles = new Map<string, number>();
  for (const bail of index.quittances.keys()) {
    for (const [id, part] of compteDuBail(bail, index, aujourdhui).regle) regles.set(id, part);
  }
  return quittances.map((q) => {
    const id = texte(q.id);
    const propres = index.paiementsParQuittance.get(id) ?? [];
    const regle = regles.get(id);
    if (regle === undefined && !propres.length) return q;
    const total = totalQuittance(q);
    const encaisse =
      regle ?? Math.max(0, valeurNumerique(q.montant_verse)) + propres.reduce((t, p) => t + p.montant, 0);
    const derive: ValeursFiche = {
      ...q,
      montant_verse: encaisse,
      reste_a_payer: Math.max(0, total - encaisse),
    };
    if (quittanceComptee(q) && total > 0 && encaisse >= total) derive.statut = STATUT_PAYE;
    else if (quittanceComptee(q) && encaisse > 0) derive.statut = STATUT_PARTIEL;
    const dernier = propres.at(-1);
    if (dernier) {
      derive.date_encaissement = dernier.date;
      derive.mode_encaissement = dernier.mode;
    }
    return derive;
  });
}

export interface RetardBail {
  bail: ValeursFiche;
  compte: CompteBail;
  /** Days since the oldest unpaid due date. */
  joursRetard: number;
}

const jourUtc = (cle: string) =>
  Date.UTC(Number(cle.slice(0, 4)), Number(cle.slice(5, 7)) - 1, Number(cle.slice(8, 10)));

/**
 * Late tenants, one line per lease: something owed on receipts already due, with the oldest unpaid due date
 * already past. Oldest first.
 */
export function retardsParBail(
  baux: readonly ValeursFiche[],
  index: IndexComptes,
  aujourdhui: string,
): RetardBail[] {
  const retards: RetardBail[] = [];
  for (const bail of baux) {
    const numero = texte(bail.numero_bail);
    if (!numero || !index.quittances.has(numero)) continue;
    const compte = compteDuBail(numero, index, aujourdhui);
    const echeance = cleDate(compte.plusAncienneEcheance);
    if (compte.duAujourdhui <= 0 || !echeance || echeance >= aujourdhui) continue;
    retards.push({
      bail,
      compte,
      joursRetard: Math.round((jourUtc(aujourdhui) - jourUtc(echeance)) / 86_400_000),
    });
  }
  return retards.sort(
    (a, b) =>
      b.joursRetard - a.joursRetard || texte(a.bail.numero_bail).localeCompare(texte(b.bail.numero_bail)),
  );
}

/** Today as "AAAA-MM-JJ" in local time, the form the account compares dates in. */
export function cleAujourdhui(maintenant: Date = new Date()): string {
  const d = (n: number) => String(n).padStart(2, "0");
  return `${String(maintenant.getFullYear()).padStart(4, "0")}-${d(maintenant.getMonth() + 1)}-${d(maintenant.getDate())}`;
}
