// Shapes shared by the catalogue, the record store and the journal. No behaviour here.

/** Field values of a record, as typed in a form, read from a file or received from another device. */
export type ValeursFiche = Record<string, unknown>;

export type TypeChamp =
  | "texte"
  | "select"
  | "statut"
  | "date"
  | "entier"
  | "decimal"
  | "montant"
  | "calcule"
  | "reference"
  | "textarea"
  | "booleen";

export interface DefinitionChamp {
  cle: string;
  libelle: string;
  type: TypeChamp;
  /** Defaults to false. */
  obligatoire?: boolean;
  /** Layout hint for the form; defaults to false. */
  court?: boolean;
  /** Default value of a new record, and filler of an empty CSV cell. */
  auto?: () => string | number | boolean;
  /** Allowed values of `select` and `statut` fields. */
  options?: string[];
  /** Store name of the module a `reference` field points to. */
  reference?: string;
  /** Field of the record chosen in this module's `reference` field whose value fills this one on choosing it. */
  repris?: string;
  /** Derivation of a `calcule` field from the record's other values. */
  calcule?: (valeurs: ValeursFiche) => number;
  /** The field is shown and validated only while this holds. */
  afficheSi?: (valeurs: ValeursFiche) => boolean;
  /** Smallest and largest value the form accepts in a number field (an empty field is left to `obligatoire`). */
  bornes?: readonly [number, number];
  /** A balance: below zero it is a credit, so the form takes a negative number here. */
  negatifAdmis?: true;
}

export interface DefinitionIndicateur {
  libelle: string;
  estMontant?: boolean;
  unite?: string;
  formule: (fiches: readonly ValeursFiche[]) => number;
}

export interface DescripteurDocument {
  id: string;
  nom: string;
  format: "A4";
  signable: true;
}

export interface TriDefaut {
  colonne: string;
  sens: "asc" | "desc";
}

export interface DefinitionModule {
  id: string;
  nom: string;
  nomCourt?: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: DefinitionChamp[];
  colonnes: string[];
  /** Fields shown on a second line under the first column of the phone list (who and where). */
  detailCompact?: string[];
  /** Fields of a record's one-line summary in the journal; by default its list columns. */
  resumeJournal?: string[];
  /** Words put before a summary field's value when the value alone would not say what it is. */
  prefixesResume?: Record<string, string>;
  /**
   * Checks across fields that the form makes before a save, by field key: the message of each faulty field.
   * Records coming in by other doors (imports, packages, the LAN) are not held to them.
   */
  controles?: (valeurs: ValeursFiche) => Record<string, string>;
  triDefaut: TriDefaut;
  indicateurs: DefinitionIndicateur[];
  documents: DescripteurDocument[];
  parametres: unknown[];
  exemples: ValeursFiche[];
}

/** A stored business record: the field values plus the envelope. */
export interface Fiche {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple: boolean;
  est_formation: boolean;
  [cle: string]: unknown;
}

/** Marks a deleted record so the deletion can reach other devices. */
export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

export type ActionJournal =
  | "CREATION"
  | "MODIFICATION"
  | "SUPPRESSION_GROUPEE"
  | "GENERATION_EXEMPLES"
  | "EFFACEMENT_EXEMPLES"
  | "RESTAURATION_SAUVEGARDE"
  | "SYNC_TOMBSTONES"
  | "CONFLIT_RESOLU_LOCAL"
  | "CONFLIT_RESOLU_DISTANT"
  | "INITIALISATION"
  | "MAJ_PARAMETRES"
  | "DEMARRAGE_WIFI_LOCAL"
  | "ARRET_WIFI_LOCAL"
  | "AJOUT_COLLABORATEUR"
  | "REVOCATION_COLLAB"
  | "REACTIVATION_COLLAB"
  | "PERIMETRE_COLLAB"
  | "REVOCATION_APPAREIL_WIFI"
  | "INVITATION_VALIDEE"
  | "RELANCE_LOYER"
  | "CHANGEMENT_WIFI_REFUSE";

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
  /** Insertion order among entries of the same millisecond; not part of the digest. */
  sequence?: number;
}

export interface ResultatVerification {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
}

/** What a restore did: stores replaced, records written, and the profile when one was stored. */
export interface ResultatRestauration {
  tables: number;
  lignes: number;
  structure?: Record<string, unknown>;
}

/** Content of a decrypted backup: one list of records per module store, maybe `structure` and more. */
export type ContenuRestaure = Record<string, unknown>;
