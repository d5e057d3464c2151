// What counts where: the one rule behind the dashboard's month, the 12-month cash chart and the net return
// per property. Pure functions over the records of the five modules, whatever store they were read from.
import {
  bailCourtLe,
  catalogue,
  CATEGORIE_REMISE,
  fichesRetenues,
  mensualiteBail,
  NOMS_MOIS,
  TABLE_BAUX,
  valeurNumerique,
  type ValeursFiche,
  MODULE_BIENS,
  MODULE_LOYERS,
  MODULE_TAXES,
  MODULE_TRAVAUX,
  TABLE_BIENS,
  TABLE_LOYERS,
  TABLE_TAXES,
  TABLE_TRAVAUX,
  TABLE_TRESORERIE,
  texte,
  lireDate,
  type DateSimple,
} from "../core";
import {
  bailCourtDansMois,
  CATEGORIE_CAUTION,
  especesDetenues,
  estCaution,
  estPaiementLoyer,
  estRemboursementLoyer,
  estReparationsRetenues,
  indexerComptes,
  numerosDesBaux,
  quittancesAvecPaiements,
  quittanceSansBail,
  retardsParBail,
  revisionAVenir,
  totalQuittance,
  type EspecesCollaborateur,
} from "../baux";

/** The records of each module, keyed by store name (`biens_immobiliers`, `locations_loyers`, …). */
export type TablesCockpit = Readonly<Record<string, readonly ValeursFiche[]>>;

export { TABLE_BIENS, TABLE_LOYERS, TABLE_TRAVAUX, TABLE_TAXES, TABLE_TRESORERIE, TABLE_BAUX };
export { MODULE_BIENS, MODULE_LOYERS, MODULE_TRAVAUX, MODULE_TAXES };

/**
 * Cash-flow categories that another module already holds: a movement of these mirrors a rent, a work or a
 * tax or insurance notice, and counting it too would count the same money twice.
 */
export const CATEGORIES_TENUES_AILLEURS: ReadonlySet<string> = new Set([
  "Loyer encaissé",
  "Travaux & Réparations",
  "Impôts & Taxes",
  "Assurance & Syndic",
]);

/** A deposit is money owed back to the tenant: never rent, never income. */
export { CATEGORIE_CAUTION };

export const NOTE_COMPTAGE =
  "Règle de comptage : les loyers encaissés comptent à la date de chaque paiement (les montants saisis " +
  "sur une quittance sans paiement daté, à leur date d'encaissement ou d'échéance) ; les loyers attendus " +
  "viennent des baux en cours du mois ; les travaux et les taxes & assurances de leurs modules (montants " +
  "réglés, à la date des travaux ou à la date limite) ; la trésorerie n'ajoute que les flux que ces " +
  "modules ne tiennent pas (eau & électricité, crédit…), jamais un loyer, des travaux, un impôt ou une " +
  "assurance déjà comptés. Les dépôts de garantie (« Caution reçue », quittances « Caution réglée ») sont " +
  "dus au locataire : ni loyer ni revenu, ils sont montrés à part ; à la clôture d'un bail, les loyers " +
  "retenus sur le dépôt comptent comme encaissés, les réparations retenues en moins des travaux et " +
  "l'avance restituée en moins des loyers ; une remise d'espèces n'est qu'un transfert. Les fiches annulées, les flux prévus et le mode formation ne comptent pas ; les exemples ne " +
  "comptent que tant qu'un module n'a pas d'autre fiche.";

const ANNULEE = "Annulée";
const PREVU = "Prévu";
const JOUR_MS = 86_400_000;

export function dateLocale(d: Date): DateSimple {
  return { annee: d.getFullYear(), mois: d.getMonth() + 1, jour: d.getDate() };
}

/** Whole days from a to b (negative when b is earlier). */
export function joursEntre(a: DateSimple, b: DateSimple): number {
  return Math.round(
    (Date.UTC(b.annee, b.mois - 1, b.jour) - Date.UTC(a.annee, a.mois - 1, a.jour)) / JOUR_MS,
  );
}

const indexMois = (d: { annee: number; mois: number }) => d.annee * 12 + d.mois - 1;

export function tablesRetenues(tables: TablesCockpit): Record<string, ValeursFiche[]> {
  return prepare(tables).retenues;
}

interface Preparation {
  retenues: Record<string, ValeursFiche[]>;
  mouvements?: Mouvement[];
}

// One read of the records serves the month, the chart, the report and every year chosen in it: what
// they share is worked out once per tables object (which callers never change once read).
const preparations = new WeakMap<object, Preparation>();

function prepare(tables: TablesCockpit): Preparation {
  let p = preparations.get(tables);
  if (!p) {
    p = { retenues: Object.fromEntries(catalogue.map((m) => [m.table, fichesRetenues(tables[m.table])])) };
    preparations.set(tables, p);
  }
  return p;
}

/** The money of the tables, each amount once, worked out once per tables object. */
export function mouvementsDe(tables: TablesCockpit): Mouvement[] {
  const p = prepare(tables);
  p.mouvements ??= mouvements(p.retenues);
  return p.mouvements;
}

export type Poste = "loyers" | "travaux" | "taxes" | "autres";

/** One amount of money that came in (positive) or went out (negative), on one property and one date. */
export interface Mouvement {
  codeBien: string;
  date: DateSimple;
  poste: Poste;
  montant: number;
}

/** The money of the retained records, each amount once: the rule written above as code. */
export function mouvements(retenues: Readonly<Record<string, readonly ValeursFiche[]>>): Mouvement[] {
  const sortie: Mouvement[] = [];
  const ajouter = (f: ValeursFiche, cleDate: string, poste: Poste, montant: number) => {
    const date = lireDate(f[cleDate]);
    if (!date || montant === 0 || f.statut === ANNULEE) return;
    sortie.push({ codeBien: texte(f.code_bien), date, poste, montant });
  };
  // Rent on the day it was paid: each payment on its own date; an amount typed on a receipt (before dated
  // payments existed) on its payment date, else its due date. A deposit is never rent.
  for (const f of retenues[TABLE_LOYERS] ?? []) {
    if (estCaution(f)) continue;
    const cle = lireDate(f.date_encaissement) ? "date_encaissement" : "date_echeance";
    ajouter(f, cle, "loyers", valeurNumerique(f.montant_verse));
  }
  for (const f of retenues[TABLE_TRAVAUX] ?? [])
    ajouter(f, "date_intervention", "travaux", -valeurNumerique(f.montant_verse));
  for (const f of retenues[TABLE_TAXES] ?? [])
    ajouter(f, "date_limite", "taxes", -valeurNumerique(f.montant_verse));
  for (const f of retenues[TABLE_TRESORERIE] ?? []) {
    if (estPaiementLoyer(f)) {
      ajouter(f, "date_mvt", "loyers", valeurNumerique(f.montant_mvt));
      continue;
    }
    // An advance given back at a lease's closing takes back rent counted when it was paid.
    if (estRemboursementLoyer(f)) {
      ajouter(f, "date_mvt", "loyers", -valeurNumerique(f.montant_mvt));
      continue;
    }
    // Repairs kept from a deposit: money in for the works, held by no works record.
    if (estReparationsRetenues(f)) {
      ajouter(f, "date_mvt", "travaux", valeurNumerique(f.montant_mvt));
      continue;
    }
    if (CATEGORIES_TENUES_AILLEURS.has(texte(f.categorie_flux)) || f.statut === PREVU) continue;
    if (f.categorie_flux === CATEGORIE_CAUTION || f.categorie_flux === CATEGORIE_REMISE) continue;
    const entree = texte(f.type_mouvement).toLowerCase().includes("entr");
    const montant = valeurNumerique(f.montant_mvt);
    ajouter(f, "date_mvt", "autres", entree ? montant : -montant);
  }
  return sortie;
}

/** Property code → name, for lists that show both. */
export function nomsDesBiens(biens: readonly ValeursFiche[]): Map<string, string> {
  const noms = new Map<string, string>();
  for (const b of biens) {
    const code = texte(b.code_bien);
    if (code && !noms.has(code)) noms.set(code, texte(b.designation_bien));
  }
  return noms;
}

// ---- The dashboard's month ----

export interface LocataireEnRetard {
  /** The receipt to open: the oldest unpaid one of the lease, or the late receipt itself. */
  id: string;
  /** The lease's number when the line is a lease's whole account. */
  numeroBail?: string;
  lot?: string;
  reference: string;
  locataire: string;
  codeBien: string;
  nomBien: string;
  reste: number;
  joursRetard: number;
}

export interface Echeance {
  id: string;
  moduleId: string;
  reference: string;
  libelle: string;
  codeBien: string;
  nomBien: string;
  /** null when the record came without its amounts (a collaborator without money figures). */
  reste: number | null;
  /** The stored date text, or "" when the record has none readable. */
  date: string;
  /** Days from today (negative once passed); null without a readable date. */
  jours: number | null;
  /** A lease's deadline: its rent revision (`reste` is then the new rent) or its end. */
  nature?: "revision" | "fin-bail";
}

export interface ResumeMois {
  annee: number;
  mois: number;
  libelleMois: string;
  loyersAttendus: number;
  loyersEncaisses: number;
  impayes: number;
  /** Lots with no running lease (a property's units minus its running leases). */
  lotsVacants: number;
  /** Cash held by each collector (collected in cash minus handed over). */
  especes: EspecesCollaborateur[];
  /** Deposits held for tenants today: owed back, never income. */
  depotsGarantie: number;
  enRetard: LocataireEnRetard[];
  /** Receipts still owing something and due from today to the month's end, soonest first. */
  aEncaisser: QuittanceAEncaisser[];
  echeances: Echeance[];
}

export interface QuittanceAEncaisser {
  id: string;
  reference: string;
  locataire: string;
  lot: string;
  codeBien: string;
  nomBien: string;
  reste: number;
  date: string;
  jours: number;
}

/** What is left to pay on a record, or null when it came without its amounts. */
const resteConnu = (f: ValeursFiche) =>
  f.reste_a_payer === undefined ? null : valeurNumerique(f.reste_a_payer);

export const HORIZON_ECHEANCES_JOURS = 30;
/** Rent revisions and lease ends are announced earlier: a letter or a renewal takes time. */
export const HORIZON_BAUX_JOURS = 60;
export const MODULE_BAUX = "module6";

export function libelleMois(annee: number, mois: number): string {
  return `${NOMS_MOIS[mois - 1]} ${annee}`;
}

/** This month's rents, the arrears already due, vacant properties and the deadlines of the next 30 days. */
export function resumeDuMois(tables: TablesCockpit, aujourdhui: Date): ResumeMois {
  const r = tablesRetenues(tables);
  const jour = dateLocale(aujourdhui);
  const cleJour = `${String(jour.annee).padStart(4, "0")}-${String(jour.mois).padStart(2, "0")}-${String(jour.jour).padStart(2, "0")}`;
  const noms = nomsDesBiens(r[TABLE_BIENS]);
  const nomBien = (code: string) => noms.get(code) ?? "";
  const baux = (r[TABLE_BAUX] ?? []).filter((b) => b.statut !== ANNULEE);
  const enCours = baux.filter((b) => bailCourtDansMois(b, { annee: jour.annee, mois: jour.mois }));
  let loyersAttendus = 0;
  let loyersEncaisses = 0;
  let impayes = 0;
  const enRetard: LocataireEnRetard[] = [];
  const aEncaisser: QuittanceAEncaisser[] = [];
  for (const mv of mouvementsDe(tables))
    if (mv.poste === "loyers" && indexMois(mv.date) === indexMois(jour)) loyersEncaisses += mv.montant;
  // With leases, what the month asks is what the running leases bill; before leases, the month's receipts.
  if (baux.length) loyersAttendus = enCours.reduce((t, b) => t + mensualiteBail(b), 0);
  const index = indexerComptes(r[TABLE_LOYERS], r[TABLE_TRESORERIE]);
  const numerosBaux = numerosDesBaux(r[TABLE_BAUX] ?? []);
  for (const retard of retardsParBail(baux, index, cleJour)) {
    const { bail, compte } = retard;
    const codeBien = texte(bail.code_bien);
    const premiere = compte.quittances.find((q) => (compte.regle.get(texte(q.id)) ?? 0) < totalQuittance(q));
    impayes += compte.duAujourdhui;
    enRetard.push({
      id: texte(premiere?.id),
      numeroBail: texte(bail.numero_bail),
      lot: texte(bail.lot),
      reference: texte(premiere?.reference_loyer),
      locataire: texte(bail.locataire_nom),
      codeBien,
      nomBien: nomBien(codeBien),
      reste: compte.duAujourdhui,
      joursRetard: retard.joursRetard,
    });
  }
  // Receipts as their dated payments leave them.
  for (const f of quittancesAvecPaiements(r[TABLE_LOYERS], r[TABLE_TRESORERIE], cleJour)) {
    if (f.statut === ANNULEE || estCaution(f)) continue;
    const echeance = lireDate(f.date_echeance);
    if (!echeance) continue;
    if (!baux.length && indexMois(echeance) === indexMois(jour))
      loyersAttendus += valeurNumerique(f.montant_total);
    const reste = valeurNumerique(f.reste_a_payer);
    const retard = joursEntre(echeance, jour);
    if (reste > 0 && retard <= 0 && indexMois(echeance) === indexMois(jour)) {
      const codeBien = texte(f.code_bien);
      aEncaisser.push({
        id: texte(f.id),
        reference: texte(f.reference_loyer),
        locataire: texte(f.locataire_nom),
        lot: texte(f.lot),
        codeBien,
        nomBien: nomBien(codeBien),
        reste,
        date: texte(f.date_echeance),
        jours: -retard,
      });
    }
    // A lease's receipts are judged on its whole account above; those of a lease since deleted, here.
    if (!quittanceSansBail(f, numerosBaux)) continue;
    if (reste > 0 && retard > 0) {
      impayes += reste;
      const codeBien = texte(f.code_bien);
      enRetard.push({
        id: texte(f.id),
        reference: texte(f.reference_loyer),
        locataire: texte(f.locataire_nom),
        codeBien,
        nomBien: nomBien(codeBien),
        reste,
        joursRetard: retard,
      });
    }
  }
  enRetard.sort((a, b) => b.joursRetard - a.joursRetard || a.reference.localeCompare(b.reference));
  aEncaisser.sort((a, b) => a.jours - b.jours || a.reference.localeCompare(b.reference));

  const echeances: Echeance[] = [];
  const echeance = (f: ValeursFiche, moduleId: string, cleRef: string, cleLib: string, cleDate: string) => {
    const d = lireDate(f[cleDate]);
    const codeBien = texte(f.code_bien);
    echeances.push({
      id: texte(f.id),
      moduleId,
      reference: texte(f[cleRef]),
      libelle: texte(f[cleLib]),
      codeBien,
      nomBien: nomBien(codeBien),
      reste: resteConnu(f),
      date: d ? texte(f[cleDate]) : "",
      jours: d ? joursEntre(jour, d) : null,
    });
  };
  // Without its amounts, a deadline is open until its status says it is settled.
  const regle = (f: ValeursFiche, statutSolde: string) => {
    const reste = resteConnu(f);
    return reste === null ? f.statut === statutSolde : reste <= 0;
  };
  for (const f of r[TABLE_TAXES]) {
    if (f.statut === ANNULEE || regle(f, "Acquitté")) continue;
    const d = lireDate(f.date_limite);
    if (d && joursEntre(jour, d) <= HORIZON_ECHEANCES_JOURS)
      echeance(f, MODULE_TAXES, "reference_taxe", "type_obligation", "date_limite");
  }
  for (const f of r[TABLE_TRAVAUX]) {
    if (f.statut === ANNULEE || regle(f, "Terminé")) continue;
    echeance(f, MODULE_TRAVAUX, "reference_travaux", "corps_etat", "date_intervention");
  }
  // Leases: rent revisions due within 60 days (or due and not applied), and leases ending within 60 days.
  for (const b of baux) {
    if (b.statut === "Terminé") continue;
    const codeBien = texte(b.code_bien);
    const ligne = { id: texte(b.id), moduleId: MODULE_BAUX, reference: texte(b.numero_bail), codeBien };
    const revision = revisionAVenir(b, cleJour);
    const dateRevision = revision ? lireDate(revision.date) : null;
    if (revision && dateRevision)
      echeances.push({
        ...ligne,
        libelle: `Révision du loyer — ${texte(b.locataire_nom)}`,
        nomBien: nomBien(codeBien),
        reste: revision.nouveauLoyer,
        date: revision.date,
        jours: joursEntre(jour, dateRevision),
        nature: "revision",
      });
    const fin = lireDate(b.date_fin);
    const joursFin = fin ? joursEntre(jour, fin) : -1;
    if (fin && joursFin >= 0 && joursFin <= HORIZON_BAUX_JOURS)
      echeances.push({
        ...ligne,
        libelle: `Fin du bail — ${texte(b.locataire_nom)}`,
        nomBien: nomBien(codeBien),
        reste: 0,
        date: texte(b.date_fin),
        jours: joursFin,
        nature: "fin-bail",
      });
  }
  // Soonest first; works without a readable date last.
  echeances.sort(
    (a, b) =>
      (a.jours ?? Number.MAX_SAFE_INTEGER) - (b.jours ?? Number.MAX_SAFE_INTEGER) ||
      a.reference.localeCompare(b.reference),
  );

  return {
    annee: jour.annee,
    mois: jour.mois,
    libelleMois: libelleMois(jour.annee, jour.mois),
    loyersAttendus,
    loyersEncaisses,
    impayes,
    lotsVacants: lotsVacants(r[TABLE_BIENS], baux, cleJour),
    especes: especesDetenues(r[TABLE_TRESORERIE]).filter((e) => e.detenu !== 0),
    depotsGarantie: depotsDeGarantie(tables, jour),
    enRetard,
    aEncaisser,
    echeances,
  };
}

/**
 * Lots without a running lease today: each property's units less its running leases (none for a property
 * its owner lives in). Before any lease exists, the lots of the properties marked "Vacant".
 */
export function lotsVacants(
  biens: readonly ValeursFiche[],
  baux: readonly ValeursFiche[],
  jour: string,
): number {
  const unites = (b: ValeursFiche) => Math.max(1, Math.trunc(valeurNumerique(b.quantite_stock)));
  // A property its owner lives in has no lot to let.
  const retenus = biens.filter((b) => b.statut !== ANNULEE && b.statut !== "Occupé propriétaire");
  if (!baux.length) return retenus.filter((b) => b.statut === "Vacant").reduce((t, b) => t + unites(b), 0);
  const occupes = new Map<string, number>();
  for (const bail of baux) {
    if (!bailCourtLe(bail, jour)) continue;
    const code = texte(bail.code_bien);
    occupes.set(code, (occupes.get(code) ?? 0) + 1);
  }
  return retenus.reduce((t, b) => t + Math.max(0, unites(b) - (occupes.get(texte(b.code_bien)) ?? 0)), 0);
}

const avantOuLe = (d: DateSimple | null, limite: DateSimple) =>
  d !== null && (d.annee - limite.annee || d.mois - limite.mois || d.jour - limite.jour) <= 0;

/**
 * Deposits held for tenants: received ("Caution reçue" in, and the receipts marked "Caution réglée") less
 * given back ("Caution reçue" out), on a given day when one is named. Money owed back, shown apart from income.
 */
export function depotsDeGarantie(tables: TablesCockpit, auJour?: DateSimple): number {
  const r = tablesRetenues(tables);
  let total = 0;
  for (const f of r[TABLE_LOYERS] ?? []) {
    if (!estCaution(f) || f.statut === ANNULEE) continue;
    const date = lireDate(f.date_encaissement) ?? lireDate(f.date_echeance);
    if (auJour && date && !avantOuLe(date, auJour)) continue;
    total += valeurNumerique(f.montant_verse);
  }
  for (const f of r[TABLE_TRESORERIE] ?? []) {
    if (f.categorie_flux !== CATEGORIE_CAUTION || f.statut === ANNULEE || f.statut === PREVU) continue;
    if (auJour && !avantOuLe(lireDate(f.date_mvt), auJour)) continue;
    const entree = texte(f.type_mouvement).toLowerCase().includes("entr");
    total += (entree ? 1 : -1) * valeurNumerique(f.montant_mvt);
  }
  return total;
}

// ---- The 12-month cash chart ----

export interface MoisTresorerie {
  annee: number;
  mois: number;
  libelle: string;
  entrees: number;
  sorties: number;
  net: number;
}

/** Money in and out for the 12 months that end with the current one, oldest first. */
export function tresorerieDouzeMois(tables: TablesCockpit, aujourdhui: Date): MoisTresorerie[] {
  const fin = indexMois(dateLocale(aujourdhui));
  const debut = fin - 11;
  const mois: MoisTresorerie[] = Array.from({ length: 12 }, (_, i) => {
    const annee = Math.floor((debut + i) / 12);
    const m = ((debut + i) % 12) + 1;
    return { annee, mois: m, libelle: libelleMois(annee, m), entrees: 0, sorties: 0, net: 0 };
  });
  for (const mv of mouvementsDe(tables)) {
    const i = indexMois(mv.date) - debut;
    if (i < 0 || i > 11) continue;
    if (mv.montant > 0) mois[i].entrees += mv.montant;
    else mois[i].sorties -= mv.montant;
  }
  for (const m of mois) m.net = m.entrees - m.sorties;
  return mois;
}

// ---- Net return per property ----

export interface LigneRentabilite {
  codeBien: string;
  nomBien: string;
  loyers: number;
  travaux: number;
  taxes: number;
  autres: number;
  net: number;
  valeur: number;
  /** Net ÷ estimated value, as a percentage; null when the property has no value. */
  rendement: number | null;
}

export interface Rentabilite {
  annee: number;
  lignes: LigneRentabilite[];
  totaux: LigneRentabilite;
  /** Deposits held at the end of the year: owed back to tenants, in none of the columns. */
  depotsGarantie: number;
}

export const NOM_BIEN_INCONNU = "Bien non répertorié";

const ligneVide = (codeBien: string, nomBien: string): LigneRentabilite => ({
  codeBien,
  nomBien,
  loyers: 0,
  travaux: 0,
  taxes: 0,
  autres: 0,
  net: 0,
  valeur: 0,
  rendement: null,
});

const rendement = (net: number, valeur: number) => (valeur > 0 ? (net / valeur) * 100 : null);

function valeurEstimee(b: ValeursFiche): number {
  const stockee = valeurNumerique(b.valeur_stock);
  if (stockee > 0) return stockee;
  return Math.max(0, valeurNumerique(b.quantite_stock) * valeurNumerique(b.prix_unitaire));
}

/**
 * One row per property for the year, in code order; money booked on a code that names no property gets a
 * row of its own, so the totals hold every amount counted.
 */
export function rentabiliteParBien(tables: TablesCockpit, annee: number): Rentabilite {
  const r = tablesRetenues(tables);
  const lignes = new Map<string, LigneRentabilite>();
  const ligne = (codeBien: string, nomBien: string): LigneRentabilite => {
    let l = lignes.get(codeBien);
    if (!l) {
      l = ligneVide(codeBien, nomBien);
      lignes.set(codeBien, l);
    }
    return l;
  };
  for (const b of r[TABLE_BIENS]) {
    if (b.statut === ANNULEE) continue;
    ligne(texte(b.code_bien), texte(b.designation_bien)).valeur += valeurEstimee(b);
  }
  for (const mv of mouvementsDe(tables)) {
    if (mv.date.annee !== annee) continue;
    const l = lignes.get(mv.codeBien) ?? ligne(mv.codeBien, NOM_BIEN_INCONNU);
    if (mv.poste === "loyers") l.loyers += mv.montant;
    else if (mv.poste === "autres") l.autres += mv.montant;
    else l[mv.poste] -= mv.montant;
  }
  const triees = [...lignes.values()].sort((a, b) => a.codeBien.localeCompare(b.codeBien));
  const totaux = ligneVide("", "");
  for (const l of triees) {
    l.net = l.loyers - l.travaux - l.taxes + l.autres;
    l.rendement = rendement(l.net, l.valeur);
    totaux.loyers += l.loyers;
    totaux.travaux += l.travaux;
    totaux.taxes += l.taxes;
    totaux.autres += l.autres;
    totaux.net += l.net;
    totaux.valeur += l.valeur;
  }
  totaux.rendement = rendement(totaux.net, totaux.valeur);
  return {
    annee,
    lignes: triees,
    totaux,
    depotsGarantie: depotsDeGarantie(tables, { annee, mois: 12, jour: 31 }),
  };
}

/** The property's own row for the year: zeros when nothing was booked on it. */
export function rentabiliteDuBien(tables: TablesCockpit, codeBien: string, annee: number): LigneRentabilite {
  const code = codeBien.trim();
  const l = rentabiliteParBien(tables, annee).lignes.find((x) => x.codeBien === code);
  return l ?? ligneVide(code, "");
}

/** A percentage with two decimals in French form ("4,25 %"), or "—" for no yield. */
export function formaterPourcentage(valeur: number | null): string {
  if (valeur === null || !Number.isFinite(valeur)) return "—";
  const arrondi = Math.round(valeur * 100) / 100;
  return `${(arrondi === 0 ? 0 : arrondi).toFixed(2).replace(".", ",")} %`;
}

/** Years that hold money, plus the current one, newest first: the report's year selector. */
export function anneesDisponibles(tables: TablesCockpit, aujourdhui: Date): number[] {
  const annees = new Set([aujourdhui.getFullYear()]);
  for (const mv of mouvementsDe(tables)) annees.add(mv.date.annee);
  return [...annees].sort((a, b) => b - a);
}
