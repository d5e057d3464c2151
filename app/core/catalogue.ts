// The five business modules, declared once: one generic screen, form and store serve them all.
// Order matters: every walk over the modules (menus, store creation, examples, restore) keeps it.
import { cleTriDate, dateDuJour } from "./formats";
import type {
  DefinitionChamp,
  DefinitionIndicateur,
  DefinitionModule,
  DescripteurDocument,
  ValeursFiche,
} from "./types";

/** A value read as a number; missing, empty or unreadable counts as 0. */
export function valeurNumerique(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === "") return 0;
  const n = Number(valeur);
  return Number.isFinite(n) ? n : 0;
}

/** Prefix, local year, last four digits of the epoch milliseconds (repeats every 10 s, by design). */
export function codeAuto(prefixe: string, maintenant: Date = new Date()): string {
  return `${prefixe}-${maintenant.getFullYear()}-${String(maintenant.getTime()).slice(-4)}`;
}

const ANNULEE = "Annulée";

export const TABLE_BAUX = "baux_locataires";
/** Cash a collaborator hands over to the owner. */
export const CATEGORIE_REMISE = "Remise d'espèces";
export const CATEGORIE_LOYER = "Loyer encaissé";
export const STATUTS_BAIL = ["En cours", "Préavis", "Terminé"] as const;
export const REVISION_AUCUNE = "Aucune";
export const REVISION_POURCENTAGE = "Pourcentage périodique";
export const REVISION_MONTANT = "Nouveau montant à une date";
const JOUR_MS = 86_400_000;
const nonAnnulee = (f: ValeursFiche) => f.statut !== ANNULEE;

function somme(cle: string, filtre: (f: ValeursFiche) => boolean = nonAnnulee) {
  return (fiches: readonly ValeursFiche[]) =>
    fiches.reduce((total, f) => (filtre(f) ? total + valeurNumerique(f[cle]) : total), 0);
}

function compteStatut(statut: string) {
  return (fiches: readonly ValeursFiche[]) => fiches.filter((f) => f.statut === statut).length;
}

const compteTout = (fiches: readonly ValeursFiche[]) => fiches.length;

const produit = (a: string, b: string) => (v: ValeursFiche) =>
  Math.max(0, valeurNumerique(v[a]) * valeurNumerique(v[b]));

const resteApresProduit = (v: ValeursFiche) =>
  Math.max(0, produit("quantite", "prix_unitaire")(v) - valeurNumerique(v.montant_verse));

function code(cle: string, libelle: string, prefixe: string): DefinitionChamp {
  return { cle, libelle, type: "texte", obligatoire: true, court: true, auto: () => codeAuto(prefixe) };
}

function dateAuto(cle: string, libelle: string): DefinitionChamp {
  return { cle, libelle, type: "date", obligatoire: true, court: true, auto: () => dateDuJour() };
}

function requis(
  cle: string,
  libelle: string,
  type: DefinitionChamp["type"],
  court: boolean,
): DefinitionChamp {
  return { cle, libelle, type, obligatoire: true, court };
}

function choix(cle: string, libelle: string, type: "select" | "statut", options: string[]): DefinitionChamp {
  return { cle, libelle, type, obligatoire: true, court: true, options };
}

function calcule(cle: string, libelle: string, formule: (v: ValeursFiche) => number): DefinitionChamp {
  return { cle, libelle, type: "calcule", obligatoire: false, court: true, calcule: formule };
}

function notes(libelle: string): DefinitionChamp {
  return { cle: "observations", libelle, type: "textarea", obligatoire: false, court: false };
}

const referenceBien: DefinitionChamp = {
  cle: "code_bien",
  libelle: "Code bien",
  type: "reference",
  obligatoire: true,
  court: true,
  reference: "biens_immobiliers",
};

function document(id: string, nom: string): DescripteurDocument {
  return { id, nom, format: "A4", signable: true };
}

const indicateurMontant = (libelle: string, formule: DefinitionIndicateur["formule"]) => ({
  libelle,
  estMontant: true,
  formule,
});
const indicateurNombre = (libelle: string, formule: DefinitionIndicateur["formule"]) => ({
  libelle,
  estMontant: false,
  formule,
});

/** The five module ids and their stores, named once: code that means one module says which by name. */
export const MODULE_BIENS = "module1";
export const MODULE_LOYERS = "module2";
export const MODULE_TRAVAUX = "module3";
export const MODULE_TAXES = "module4";
export const MODULE_TRESORERIE = "module5";
export const TABLE_BIENS = "biens_immobiliers";
export const TABLE_LOYERS = "locations_loyers";
export const TABLE_TRAVAUX = "travaux_entretien";
export const TABLE_TAXES = "taxes_obligations";
export const TABLE_TRESORERIE = "tresorerie_propriete";

const module1: DefinitionModule = {
  id: MODULE_BIENS,
  nom: "Biens, lots et titres fonciers",
  nomCourt: "Biens",
  icone: "accueil",
  table: TABLE_BIENS,
  objetCentral: "Bien immobilier",
  champs: [
    code("code_bien", "Code bien", "BIE"),
    requis("designation_bien", "Nom du bien", "texte", false),
    choix("type_bien", "Type de bien", "select", [
      "Maison / Villa",
      "Appartement",
      "Studio",
      "Local commercial",
      "Immeuble / Cour",
      "Terrain bâti",
    ]),
    requis("adresse_quartier", "Quartier / Ville", "texte", false),
    dateAuto("date_acquisition", "Date achat / Titre"),
    requis("quantite_stock", "Unités / Lots", "entier", true),
    requis("prix_unitaire", "Valeur unitaire", "montant", true),
    calcule("valeur_stock", "Valeur estimée", produit("quantite_stock", "prix_unitaire")),
    requis("loyer_mensuel", "Loyer cible", "montant", true),
    choix("statut", "Statut bien", "statut", ["Loué", "Vacant", "Occupé propriétaire", "En travaux"]),
    notes("Titre foncier et détails"),
  ],
  colonnes: ["code_bien", "designation_bien", "type_bien", "date_acquisition", "valeur_stock", "statut"],
  triDefaut: { colonne: "code_bien", sens: "asc" },
  indicateurs: [
    indicateurMontant("Valeur totale du patrimoine", somme("valeur_stock")),
    // No threshold field exists, so the threshold reads as 0: units at 0 or below (or missing) raise it.
    indicateurNombre(
      "Biens sans lot renseigné",
      (fiches) =>
        fiches.filter(
          (f) =>
            f.statut === "Stock bas" || valeurNumerique(f.quantite_stock) <= valeurNumerique(f.seuil_alerte),
        ).length,
    ),
    indicateurNombre("Biens (Loué)", compteStatut("Loué")),
    indicateurNombre("Total biens", compteTout),
  ],
  documents: [
    document("fiche-bien-immobilier", "Fiche patrimoniale complète du bien A4"),
    document("parc-proprietes-a4", "Inventaire général des biens immobiliers A4"),
  ],
  parametres: [],
  exemples: [
    {
      code_bien: "KLV-2026-001",
      designation_bien: "Villa Les Manguiers",
      type_bien: "Maison / Villa",
      adresse_quartier: "Bacongo, Brazzaville",
      date_acquisition: "18/04/2019",
      quantite_stock: 1,
      prix_unitaire: 48000000,
      loyer_mensuel: 350000,
      statut: "Occupé propriétaire",
      observations: "Villa à étage avec dépendance au fond de la parcelle. Titre foncier n° 4521 du Pool.",
    },
    {
      code_bien: "KLV-2026-002",
      designation_bien: "Résidence Les Palmiers (4 studios)",
      type_bien: "Studio",
      adresse_quartier: "Moungali, Brazzaville",
      date_acquisition: "12/09/2022",
      quantite_stock: 4,
      prix_unitaire: 9500000,
      loyer_mensuel: 440000,
      statut: "Loué",
      observations:
        "Quatre studios meublés, compteurs d'eau et d'électricité séparés. Titre foncier n° 7830.",
    },
    {
      code_bien: "KLV-2026-003",
      designation_bien: "Boutiques jumelles de Mpita",
      type_bien: "Local commercial",
      adresse_quartier: "Mpita, Pointe-Noire",
      date_acquisition: "05/03/2024",
      quantite_stock: 2,
      prix_unitaire: 16000000,
      loyer_mensuel: 300000,
      statut: "Loué",
      observations: "Deux boutiques mitoyennes sur l'avenue principale, rideaux métalliques neufs.",
    },
  ],
};

const module2: DefinitionModule = {
  id: MODULE_LOYERS,
  nom: "Locations, baux et loyers",
  nomCourt: "Locations",
  icone: "facture",
  table: TABLE_LOYERS,
  objetCentral: "Quittance loyer",
  champs: [
    code("reference_loyer", "N° quittance", "LOC"),
    dateAuto("date_echeance", "Date échéance"),
    referenceBien,
    requis("locataire_nom", "Nom locataire", "texte", false),
    requis("telephone", "Téléphone", "texte", true),
    requis("periode_loyer", "Mois / Période", "texte", true),
    requis("quantite", "Mois facturés", "entier", true),
    // A rental starts from the property's target rent; the user may overwrite it.
    { ...requis("prix_unitaire", "Loyer mensuel", "montant", true), repris: "loyer_mensuel" },
    calcule("montant_total", "Total dû", produit("quantite", "prix_unitaire")),
    requis("montant_verse", "Montant encaissé", "montant", true),
    calcule("reste_a_payer", "Arriéré restant", resteApresProduit),
    choix("statut", "Statut loyer", "statut", [
      "Payé",
      "Partiel",
      "En retard",
      "Caution réglée",
      "À encaisser",
    ]),
    // Optional: receipts made before leases existed keep working without one.
    { cle: "numero_bail", libelle: "N° bail", type: "reference", court: true, reference: TABLE_BAUX },
    { cle: "lot", libelle: "Lot / logement", type: "texte", court: true },
    // The lease's balance when the month was prepared: arrears above zero, credit below.
    {
      cle: "solde_anterieur",
      libelle: "Solde antérieur",
      type: "montant",
      court: true,
      negatifAdmis: true,
    },
    notes("Caution et état lieux"),
  ],
  colonnes: [
    "reference_loyer",
    "date_echeance",
    "code_bien",
    "locataire_nom",
    "montant_total",
    "reste_a_payer",
  ],
  // On a phone the receipt's number, date and amount alone do not say whose rent it is.
  detailCompact: ["locataire_nom", "lot", "code_bien"],
  // A payment in the journal: who, how much so far, how, and where the receipt stands.
  resumeJournal: ["locataire_nom", "montant_verse", "mode_encaissement", "statut"],
  triDefaut: { colonne: "date_echeance", sens: "desc" },
  indicateurs: [
    indicateurMontant("Total dû", somme("montant_total")),
    indicateurMontant("Reste à recouvrer", somme("reste_a_payer")),
    indicateurNombre("Locations (Payé)", compteStatut("Payé")),
    indicateurNombre("Total locations", compteTout),
  ],
  documents: [
    document("quittance-loyer-a4", "Quittance officielle de loyer A4"),
    document("etat-loyers-arrieres", "État mensuel des loyers et arriérés A4"),
  ],
  parametres: [],
  exemples: [
    {
      reference_loyer: "QTT-KLV-101",
      date_echeance: "05/11/2026",
      code_bien: "KLV-2026-002",
      locataire_nom: "Grâce Mabiala",
      telephone: "+242 06 612 34 58",
      periode_loyer: "Novembre 2026",
      quantite: 1,
      prix_unitaire: 110000,
      montant_verse: 110000,
      statut: "Payé",
      numero_bail: "BAI-KLV-501",
      lot: "S1",
      observations: "Studio n° 1. Caution de deux mois versée, état des lieux d'entrée signé.",
    },
    {
      reference_loyer: "QTT-KLV-102",
      date_echeance: "05/11/2026",
      code_bien: "KLV-2026-003",
      locataire_nom: "Pharmacie La Confiance",
      telephone: "+242 05 547 21 90",
      periode_loyer: "Novembre 2026",
      quantite: 1,
      prix_unitaire: 160000,
      montant_verse: 160000,
      statut: "Payé",
      numero_bail: "BAI-KLV-502",
      lot: "Boutique 1",
      observations: "Bail commercial de trois ans. Caution réglée par virement à la signature.",
    },
    {
      reference_loyer: "QTT-KLV-103",
      date_echeance: "05/11/2026",
      code_bien: "KLV-2026-002",
      locataire_nom: "Rodrigue Nkounkou",
      telephone: "+242 06 988 40 17",
      periode_loyer: "Novembre 2026",
      quantite: 1,
      prix_unitaire: 110000,
      montant_verse: 65000,
      statut: "Partiel",
      numero_bail: "BAI-KLV-503",
      lot: "S3",
      observations: "Studio n° 3. Le solde de 45 000 est promis pour le 15 du mois.",
    },
  ],
};

const module3: DefinitionModule = {
  id: MODULE_TRAVAUX,
  nom: "Travaux, entretien et artisans",
  nomCourt: "Travaux",
  icone: "inventaire",
  table: TABLE_TRAVAUX,
  objetCentral: "Chantier entretien",
  champs: [
    code("reference_travaux", "Réf. travaux", "TRA"),
    dateAuto("date_intervention", "Date travaux"),
    referenceBien,
    choix("corps_etat", "Nature travaux", "select", [
      "Maçonnerie / Étanchéité",
      "Plomberie / Sanitaire",
      "Électricité / Climatisation",
      "Peinture / Façades",
      "Menuiserie / Serrurerie",
      "Toiture / Charpente",
    ]),
    requis("artisan_prestataire", "Artisan / Société", "texte", false),
    requis("quantite", "Jours / Lots", "entier", true),
    requis("prix_unitaire", "Coût unitaire", "montant", true),
    calcule("montant_total", "Coût total", produit("quantite", "prix_unitaire")),
    requis("montant_verse", "Déjà réglé", "montant", true),
    calcule("reste_a_payer", "Solde artisan", resteApresProduit),
    choix("statut", "Statut travaux", "statut", ["Terminé", "En cours", "Devis validé", "Urgent"]),
    notes("Matériaux et garantie"),
  ],
  colonnes: [
    "reference_travaux",
    "date_intervention",
    "code_bien",
    "corps_etat",
    "artisan_prestataire",
    "montant_total",
  ],
  triDefaut: { colonne: "date_intervention", sens: "desc" },
  indicateurs: [
    indicateurMontant("Coût total", somme("montant_total")),
    indicateurMontant("Reste à payer", somme("reste_a_payer")),
    indicateurNombre("Travaux (Terminé)", compteStatut("Terminé")),
    indicateurNombre("Total travaux", compteTout),
  ],
  documents: [document("carnet-entretien-a4", "Carnet d'entretien et travaux immobiliers A4")],
  parametres: [],
  exemples: [
    {
      reference_travaux: "TRV-KLV-201",
      date_intervention: "18/11/2026",
      code_bien: "KLV-2026-002",
      corps_etat: "Plomberie / Sanitaire",
      artisan_prestataire: "Plomberie Massamba et Fils",
      quantite: 2,
      prix_unitaire: 45000,
      montant_verse: 90000,
      statut: "Terminé",
      observations: "Remplacement des colonnes d'eau des studios 2 et 4. Garantie de six mois.",
    },
    {
      reference_travaux: "TRV-KLV-202",
      date_intervention: "25/11/2026",
      code_bien: "KLV-2026-001",
      corps_etat: "Peinture / Façades",
      artisan_prestataire: "Atelier Couleurs du Djoué",
      quantite: 4,
      prix_unitaire: 65000,
      montant_verse: 140000,
      statut: "En cours",
      observations: "Façades en peinture acrylique, deux couches. Acompte versé au démarrage.",
    },
    {
      reference_travaux: "TRV-KLV-203",
      date_intervention: "28/11/2026",
      code_bien: "KLV-2026-003",
      corps_etat: "Électricité / Climatisation",
      artisan_prestataire: "Électro-Services Loandjili",
      quantite: 1,
      prix_unitaire: 55000,
      montant_verse: 0,
      statut: "Devis validé",
      observations: "Pose de deux climatiseurs split et d'un disjoncteur différentiel.",
    },
  ],
};

const module4: DefinitionModule = {
  id: MODULE_TAXES,
  nom: "Taxes, impôts fonciers et assurances",
  nomCourt: "Taxes & Impôts",
  icone: "certificat",
  table: TABLE_TAXES,
  objetCentral: "Obligation fiscale",
  champs: [
    code("reference_taxe", "Réf. avis", "TAX"),
    dateAuto("date_limite", "Date limite"),
    referenceBien,
    choix("type_obligation", "Type obligation", "select", [
      "Impôt foncier bâti",
      "Impôt revenus locatifs",
      "Assurance habitation",
      "Enregistrement bail",
      "Eau / Électricité communs",
      "Taxe voirie / Ordures",
    ]),
    requis("organisme", "Administration / Assureur", "texte", false),
    requis("exercice", "Année fiscale", "texte", true),
    requis("montant_attendu", "Montant exigé", "montant", true),
    requis("montant_verse", "Montant acquitté", "montant", true),
    calcule("reste_a_payer", "Reste à payer", (v) =>
      Math.max(0, valeurNumerique(v.montant_attendu) - valeurNumerique(v.montant_verse)),
    ),
    choix("statut", "Statut fiscal", "statut", ["Acquitté", "À payer", "Échéance proche", "En litige"]),
    notes("Quittance et références"),
  ],
  colonnes: ["reference_taxe", "date_limite", "code_bien", "type_obligation", "organisme", "montant_attendu"],
  triDefaut: { colonne: "date_limite", sens: "asc" },
  indicateurs: [
    indicateurMontant("Total encaissé", somme("montant_verse")),
    indicateurMontant("Reste à payer", somme("reste_a_payer")),
    indicateurNombre("Taxes & Impôts (Acquitté)", compteStatut("Acquitté")),
    indicateurNombre("Total taxes & impôts", compteTout),
  ],
  documents: [document("dossier-fiscal-foncier", "Récapitulatif fiscal, taxes et assurances A4")],
  parametres: [],
  exemples: [
    {
      reference_taxe: "FISC-KLV-301",
      date_limite: "31/03/2026",
      code_bien: "KLV-2026-002",
      type_obligation: "Impôt foncier bâti",
      organisme: "Centre des impôts de Moungali",
      exercice: "2026",
      montant_attendu: 185000,
      montant_verse: 185000,
      statut: "Acquitté",
      observations: "Avis réglé au guichet, quittance n° 2026-0318 classée au dossier du bien.",
    },
    {
      reference_taxe: "ASS-KLV-302",
      date_limite: "15/12/2026",
      code_bien: "KLV-2026-001",
      type_obligation: "Assurance habitation",
      organisme: "Assurances du Mayombe",
      exercice: "2026-2027",
      montant_attendu: 120000,
      montant_verse: 0,
      statut: "Échéance proche",
      observations: "Multirisque habitation, police n° MH-88412. Renouvellement annuel.",
    },
    {
      reference_taxe: "FISC-KLV-303",
      date_limite: "20/01/2027",
      code_bien: "KLV-2026-003",
      type_obligation: "Impôt revenus locatifs",
      organisme: "Centre des impôts de Pointe-Noire",
      exercice: "2026",
      montant_attendu: 240000,
      montant_verse: 120000,
      statut: "À payer",
      observations: "Premier acompte versé en juillet, solde à régler avant la date limite.",
    },
  ],
};

const module5: DefinitionModule = {
  id: MODULE_TRESORERIE,
  nom: "Trésorerie et rentabilité immobilière",
  nomCourt: "Rentabilité",
  icone: "banque",
  table: TABLE_TRESORERIE,
  objetCentral: "Mouvement immobilier",
  champs: [
    code("reference_mvt", "Réf. flux", "CAI"),
    dateAuto("date_mvt", "Date opération"),
    referenceBien,
    choix("type_mouvement", "Sens flux", "select", ["Entrée", "Sortie"]),
    choix("categorie_flux", "Poste financier", "select", [
      "Loyer encaissé",
      "Caution reçue",
      "Travaux & Réparations",
      "Impôts & Taxes",
      "Assurance & Syndic",
      "Eau & Électricité",
      "Crédit immobilier",
      CATEGORIE_REMISE,
    ]),
    requis("designation", "Libellé opération", "texte", false),
    choix("mode_paiement", "Mode règlement", "select", [
      "MTN Mobile Money",
      "Airtel Money",
      "Espèces",
      "Virement bancaire",
      "Chèque",
      "Orange Money",
      "Wave",
    ]),
    requis("montant_mvt", "Montant", "montant", true),
    choix("statut", "Statut", "statut", ["Encaissé", "Payé", "Validé", "Prévu"]),
    notes("Justificatif et reçu"),
  ],
  colonnes: ["reference_mvt", "date_mvt", "code_bien", "type_mouvement", "categorie_flux", "designation"],
  // A lease payment names who collected it (its label already names the tenant and the receipt).
  resumeJournal: ["categorie_flux", "montant_mvt", "mode_paiement", "encaisse_par"],
  prefixesResume: { encaisse_par: "encaissé par" },
  triDefaut: { colonne: "date_mvt", sens: "desc" },
  indicateurs: [
    indicateurMontant(
      "Total entrées",
      somme("montant_mvt", (f) => compteEnCaisse(f) && estEntree(f)),
    ),
    indicateurMontant(
      "Total sorties",
      somme("montant_mvt", (f) => compteEnCaisse(f) && !estEntree(f)),
    ),
    indicateurMontant("Solde net", (fiches) =>
      fiches.reduce(
        (solde, f) =>
          compteEnCaisse(f) ? solde + (estEntree(f) ? 1 : -1) * valeurNumerique(f.montant_mvt) : solde,
        0,
      ),
    ),
    indicateurNombre("Rentabilité (Encaissé)", compteStatut("Encaissé")),
  ],
  documents: [document("bilan-rentabilite-immo", "Bilan financier et rentabilité immobilière A4")],
  parametres: [],
  exemples: [
    {
      reference_mvt: "TRS-KLV-401",
      date_mvt: "05/11/2026",
      code_bien: "KLV-2026-002",
      type_mouvement: "Entrée",
      categorie_flux: "Loyer encaissé",
      designation: "Loyers de novembre, résidence Les Palmiers",
      mode_paiement: "MTN Mobile Money",
      montant_mvt: 330000,
      statut: "Encaissé",
      observations: "Trois studios encaissés, reçus envoyés par message aux locataires.",
    },
    {
      reference_mvt: "TRS-KLV-402",
      date_mvt: "18/11/2026",
      code_bien: "KLV-2026-002",
      type_mouvement: "Sortie",
      categorie_flux: "Travaux & Réparations",
      designation: "Règlement du plombier, colonnes d'eau",
      mode_paiement: "Espèces",
      montant_mvt: 90000,
      statut: "Payé",
      observations: "Reçu manuscrit signé par l'artisan, agrafé au carnet d'entretien.",
    },
    {
      reference_mvt: "TRS-KLV-403",
      date_mvt: "20/11/2026",
      code_bien: "KLV-2026-003",
      type_mouvement: "Entrée",
      categorie_flux: "Loyer encaissé",
      designation: "Loyer de novembre, boutiques de Mpita",
      mode_paiement: "Virement bancaire",
      montant_mvt: 300000,
      statut: "Encaissé",
      observations: "Virement reçu sur le compte courant, relevé du 21/11 archivé.",
    },
  ],
};

/** "AAAA-MM-JJ" of a stored date, or "" when it is not a "JJ/MM/AAAA" date. */
function cleDate(v: unknown): string {
  const t = typeof v === "string" ? v.trim() : "";
  return /^\d{2}\/\d{2}\/\d{4}$/.test(t) ? cleTriDate(t) : "";
}

/**
 * A lease runs on a day when it is not "Terminé", started on or before it and has not ended before it;
 * an empty end date means open-ended. `jour` is "AAAA-MM-JJ".
 */
export function bailCourtLe(bail: ValeursFiche, jour: string): boolean {
  if (bail.statut === "Terminé" || bail.statut === ANNULEE) return false;
  const debut = cleDate(bail.date_debut);
  if (!debut || debut > jour) return false;
  const fin = cleDate(bail.date_fin);
  return !fin || fin >= jour;
}

const cleJour = (d: Date) => cleTriDate(dateDuJour(d));

/**
 * What the lease form refuses across fields: an end before the start, and a revision clause that cannot
 * apply (left as it was, it would silently never revise the rent).
 */
function controlesBail(bail: ValeursFiche): Record<string, string> {
  const erreurs: Record<string, string> = {};
  const debut = cleDate(bail.date_debut);
  const fin = cleDate(bail.date_fin);
  if (debut && fin && fin < debut) erreurs.date_fin = "La fin du bail ne peut pas précéder son début.";
  const pourcentage = "Une révision en pourcentage demande";
  const aDate = "Une révision à une date demande";
  if (bail.revision_type === REVISION_POURCENTAGE) {
    if (!(valeurNumerique(bail.revision_taux) > 0))
      erreurs.revision_taux = `${pourcentage} un taux supérieur à zéro.`;
    if (!(Math.trunc(valeurNumerique(bail.revision_periode)) >= 1))
      erreurs.revision_periode = `${pourcentage} une périodicité d'au moins un an.`;
  } else if (bail.revision_type === REVISION_MONTANT) {
    if (!cleDate(bail.revision_date)) erreurs.revision_date = `${aDate} la date de révision.`;
    if (!(valeurNumerique(bail.revision_montant) > 0))
      erreurs.revision_montant = `${aDate} le nouveau loyer, supérieur à zéro.`;
  }
  return erreurs;
}

/** Rent plus charges: what one month of the lease bills. */
export function mensualiteBail(bail: ValeursFiche): number {
  return (
    Math.max(0, valeurNumerique(bail.loyer_mensuel)) + Math.max(0, valeurNumerique(bail.charges_mensuelles))
  );
}

const module6: DefinitionModule = {
  id: "module6",
  nom: "Locataires et baux",
  nomCourt: "Baux",
  icone: "bail",
  table: TABLE_BAUX,
  objetCentral: "Bail",
  champs: [
    code("numero_bail", "N° bail", "BAI"),
    referenceBien,
    { cle: "lot", libelle: "Lot / logement", type: "texte", court: true },
    requis("locataire_nom", "Nom locataire", "texte", false),
    requis("telephone", "Téléphone", "texte", true),
    { cle: "piece_identite", libelle: "Pièce d'identité", type: "texte", court: false },
    dateAuto("date_debut", "Début du bail"),
    { cle: "date_fin", libelle: "Fin du bail", type: "date", court: true },
    // The property's target rent is for the whole property; a lease's rent is typed for its lot.
    requis("loyer_mensuel", "Loyer mensuel", "montant", true),
    { cle: "charges_mensuelles", libelle: "Charges mensuelles", type: "montant", court: true },
    { ...requis("jour_echeance", "Jour d'échéance", "entier", true), auto: () => 5, bornes: [1, 31] },
    { cle: "depot_garantie", libelle: "Dépôt de garantie", type: "montant", court: true },
    // The rent revision clause: a percentage every N years from the start, or a date and a new amount.
    {
      cle: "revision_type",
      libelle: "Révision du loyer",
      type: "select",
      court: true,
      options: [REVISION_AUCUNE, REVISION_POURCENTAGE, REVISION_MONTANT],
    },
    { cle: "revision_taux", libelle: "Taux de révision (%)", type: "decimal", court: true },
    { cle: "revision_periode", libelle: "Périodicité (années)", type: "entier", court: true },
    { cle: "revision_date", libelle: "Date de révision", type: "date", court: true },
    { cle: "revision_montant", libelle: "Nouveau loyer", type: "montant", court: true },
    {
      cle: "mode_paiement",
      libelle: "Mode de paiement habituel",
      type: "select",
      court: true,
      options: [...module5.champs.find((c) => c.cle === "mode_paiement")!.options!],
    },
    choix("statut", "Statut du bail", "statut", [...STATUTS_BAIL]),
    notes("Observations"),
  ],
  // The full list shows six columns: the status is among them, the end date comes after.
  colonnes: ["numero_bail", "locataire_nom", "code_bien", "lot", "loyer_mensuel", "statut", "date_fin"],
  // On a phone the lease's number, rent and status alone do not say whose lease it is.
  detailCompact: ["locataire_nom", "lot", "code_bien"],
  controles: controlesBail,
  triDefaut: { colonne: "code_bien", sens: "asc" },
  indicateurs: [
    indicateurNombre("Baux en cours", (fiches) => {
      const jour = cleJour(new Date());
      return fiches.filter((b) => bailCourtLe(b, jour)).length;
    }),
    indicateurMontant("Loyers mensuels des baux en cours", (fiches) => {
      const jour = cleJour(new Date());
      return fiches.reduce((t, b) => (bailCourtLe(b, jour) ? t + mensualiteBail(b) : t), 0);
    }),
    indicateurNombre("Baux finissant dans 60 jours", (fiches) => {
      const maintenant = new Date();
      const jour = cleJour(maintenant);
      const limite = cleJour(new Date(maintenant.getTime() + 60 * JOUR_MS));
      return fiches.filter((b) => {
        const fin = cleDate(b.date_fin);
        return bailCourtLe(b, jour) && fin !== "" && fin <= limite;
      }).length;
    }),
    indicateurNombre("Total baux", compteTout),
  ],
  documents: [document("releve-compte-locataire", "Relevé de compte du locataire A4")],
  parametres: [],
  exemples: [
    {
      numero_bail: "BAI-KLV-501",
      code_bien: "KLV-2026-002",
      lot: "S1",
      locataire_nom: "Grâce Mabiala",
      telephone: "+242 06 612 34 58",
      piece_identite: "CNI n° 0412-88-2019",
      date_debut: "01/03/2025",
      loyer_mensuel: 100000,
      charges_mensuelles: 10000,
      jour_echeance: 5,
      depot_garantie: 200000,
      revision_type: REVISION_AUCUNE,
      mode_paiement: "MTN Mobile Money",
      statut: "En cours",
      observations: "Studio meublé au rez-de-chaussée. État des lieux d'entrée signé le 01/03/2025.",
    },
    {
      numero_bail: "BAI-KLV-502",
      code_bien: "KLV-2026-003",
      lot: "Boutique 1",
      locataire_nom: "Pharmacie La Confiance",
      telephone: "+242 05 547 21 90",
      piece_identite: "RCCM CG-PNR-01-2021-B12-00417",
      date_debut: "01/04/2024",
      date_fin: "31/03/2027",
      loyer_mensuel: 160000,
      jour_echeance: 5,
      depot_garantie: 480000,
      revision_type: REVISION_POURCENTAGE,
      revision_taux: 3,
      revision_periode: 3,
      mode_paiement: "Virement bancaire",
      statut: "En cours",
      observations: "Bail commercial de trois ans, révision du loyer à l'échéance.",
    },
    {
      numero_bail: "BAI-KLV-503",
      code_bien: "KLV-2026-002",
      lot: "S3",
      locataire_nom: "Rodrigue Nkounkou",
      telephone: "+242 06 988 40 17",
      date_debut: "15/08/2025",
      loyer_mensuel: 100000,
      charges_mensuelles: 10000,
      jour_echeance: 5,
      depot_garantie: 200000,
      revision_type: REVISION_AUCUNE,
      mode_paiement: "Espèces",
      statut: "Préavis",
      observations: "Préavis donné en novembre ; départ prévu fin janvier.",
    },
  ],
};

/** A handover of cash between the team and the owner moves no money in or out of the portfolio. */
const compteEnCaisse = (f: ValeursFiche) => nonAnnulee(f) && f.categorie_flux !== CATEGORIE_REMISE;

/** A cash flow is an inflow when its direction mentions "entr"; anything else, empty included, flows out. */
function estEntree(f: ValeursFiche): boolean {
  return String(f.type_mouvement ?? "")
    .toLowerCase()
    .includes("entr");
}

export const catalogue: readonly DefinitionModule[] = [module1, module2, module3, module4, module5, module6];

/** The module of that id, or the first one wherever a screen needs a current module. */
export function moduleParId(id: string | null | undefined): DefinitionModule {
  return catalogue.find((m) => m.id === id) ?? catalogue[0];
}

export function moduleParTable(table: string | null | undefined): DefinitionModule | undefined {
  return catalogue.find((m) => m.table === table);
}

/** Values with every computed field recomputed from the others. */
export function appliquerCalculs(module: DefinitionModule, valeurs: ValeursFiche): ValeursFiche {
  const resultat = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === "calcule" && champ.calcule) resultat[champ.cle] = champ.calcule(resultat);
  }
  return resultat;
}

/**
 * Fields of a store that an account without money figures (neither the owner nor a "gestionnaire") never
 * receives from the LAN server: typed amounts and the figures computed from them. Receipts and leases come
 * whole (what is owed is what such an account collects); the treasury is sent by rows, not by fields. Forms
 * neither show nor require these fields for such an account, and its changes never carry them: the server
 * puts the stored values back and the save recomputes what follows from them.
 */
export function champsSansMontants(module: DefinitionModule): string[] {
  if ([TABLE_LOYERS, TABLE_BAUX, TABLE_TRESORERIE].includes(module.table)) return [];
  return module.champs.filter((c) => c.type === "montant" || c.type === "calcule").map((c) => c.cle);
}

/** Default values of a new record: each field's `auto`, and true for yes/no fields. */
export function valeursParDefaut(module: DefinitionModule): ValeursFiche {
  const valeurs: ValeursFiche = {};
  for (const champ of module.champs) {
    if (champ.auto) valeurs[champ.cle] = champ.auto();
    else if (champ.type === "booleen") valeurs[champ.cle] = true;
  }
  return valeurs;
}
