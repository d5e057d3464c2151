// The collaborator's side of team work, without React: session, snapshot tables, the change hook, the
// offline queue and its replay, conflicts of source "wifi", inactivity. The application reads its state through
// `useCollaborateur`; tests drive it with a fake server and a fake clock.
import type { ReponseChangement } from "../depot";
import { fusionnerStructure, nouvelUuid, type Structure, chaine, estObjet } from "../core";
import { ajouterConflits, viderConflits, type ConflitSync } from "../depot/conflits";
import {
  ajouterALaFile,
  ecrireFile,
  estScelle,
  scellerChangement,
  lireFile,
  MESSAGE_STOCKAGE_PLEIN,
  retirerEnvoyes,
  superposerFile,
  versChangement,
  type ChangementFile,
  type MutationDemandee,
  type TablesWifi,
} from "./fileAttente";
import type { ApiWifi, ResultatRequete } from "./requetesWifi";

export const DELAI_INACTIVITE_WIFI_MS = 300_000;
export const PERIODE_CONTROLE_WIFI_MS = 15_000;
export const PERIODE_SYNCHRONISATION_MS = 4_000;

export const MESSAGES_COLLABORATEUR = {
  sansSession: "Session Wi-Fi non active.",
  revoqueRefresh: "Votre session a été révoquée ou a expiré.",
  revoqueMutation: "Session révoquée ou expirée par le Propriétaire.",
  revoqueRejeu: "Session révoquée ou expirée.",
  horsLigne: "Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.",
  conflit: "Conflit de version détecté (HTTP 409) : choisissez la version à conserver.",
  refus: "Action refusée par l'appareil maître.",
  inactivite: "Session Wi-Fi expirée après 5 minutes d'inactivité.",
  arrierePlan: "Session Wi-Fi fermée après 5 minutes d'inactivité.",
  deconnexion: "Vous avez été déconnecté de l'équipe.",
} as const;

/** The public view of an account, as the server gives it. */
export interface CompteWifi {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  [cle: string]: unknown;
}

/** A version conflict reported by the main device (source "wifi"). */
export type ConflitWifi = ConflitSync;

/** Where conflicts wait for the dialog: the application's pending list (app/depot/conflits). */
export interface ListeConflits {
  ajouter(conflit: ConflitWifi): void;
  vider(): void;
}

const listeDeLApplication: ListeConflits = {
  ajouter: (c) => ajouterConflits([c]),
  vider: viderConflits,
};

export type { ReponseChangement };

export interface EtatCollaborateur {
  jeton: string;
  compte: CompteWifi | null;
  structure: Structure;
  tables: TablesWifi | null;
  enLigne: boolean;
  /** The signed-in account's queued changes (those of other accounts wait for their author). */
  enAttente: number;
  /**
   * Entries in this account's name that its session did not seal (left by an older version of the page, or
   * written by someone else): never sent, but counted so the person knows they did not go.
   */
  nonScelles: number;
  /** Shown on the connection screen after a sign-out. */
  message: string;
}

export interface Dependances {
  api: ApiWifi;
  maintenant?: () => number;
  uuid?: () => string;
  lireJeton?: () => string;
  /** The queue's sealing key kept with the token (session storage); cleared with it. */
  lireCleFile?: () => string;
  effacerJeton?: () => void;
  stockage?: Storage | null;
  conflits?: ListeConflits;
}

function compteDe(v: unknown): CompteWifi | null {
  if (!estObjet(v)) return null;
  return {
    ...v,
    id: chaine(v.id),
    identifiant: chaine(v.identifiant),
    nom_complet: chaine(v.nom_complet),
    role: chaine(v.role),
  };
}

export class ClientCollaborateur {
  private etat: EtatCollaborateur;
  private abonnes = new Set<() => void>();
  private echangeEnCours: Promise<void> | null = null;
  private tablesSnapshot: unknown = null;
  private cleTables = "";
  private derniereActivite = 0;
  private cacheDepuis: number | null = null;
  /** What the storage could not keep stays here until it is sent. */
  private fileMemoire: ChangementFile[];
  /** The signed-in account's sealing key; queue entries sealed with another key are never sent here. */
  private cleFile = "";
  private readonly maintenant: () => number;
  private readonly uuid: () => string;
  private readonly api: ApiWifi;
  private readonly d: Dependances;

  constructor(d: Dependances) {
    this.d = d;
    this.api = d.api;
    this.maintenant = d.maintenant ?? (() => Date.now());
    this.uuid = d.uuid ?? nouvelUuid;
    this.fileMemoire = lireFile(this.stockage());
    this.etat = {
      jeton: "",
      compte: null,
      structure: fusionnerStructure(undefined),
      tables: null,
      enLigne: true,
      enAttente: 0,
      nonScelles: 0,
      message: "",
    };
  }

  // --- store for React ---
  abonner = (rappel: () => void) => {
    this.abonnes.add(rappel);
    return () => this.abonnes.delete(rappel);
  };
  lire = () => this.etat;

  private changer(partiel: Partial<EtatCollaborateur>) {
    this.etat = { ...this.etat, ...partiel };
    this.etat.enAttente = this.fileDuCompte().length;
    const id = this.etat.compte?.identifiant;
    this.etat.nonScelles = id
      ? this.fileMemoire.filter((e) => e.identifiant === id && !estScelle(e, this.cleFile)).length
      : 0;
    for (const a of this.abonnes) a();
  }

  private stockage(): Storage | null | undefined {
    return this.d.stockage;
  }

  private conflits(): ListeConflits {
    return this.d.conflits ?? listeDeLApplication;
  }

  // --- queue ---
  /** The queue as stored now (reloads and other tabs included), else what memory holds. */
  private file(): ChangementFile[] {
    const stockee = lireFile(this.stockage());
    // Entries that storage refused are kept in memory only: merge them back after the stored ones.
    const connus = new Set(stockee.map((e) => e.op_uuid));
    return [...stockee, ...this.fileMemoire.filter((e) => !connus.has(e.op_uuid))];
  }

  /**
   * The signed-in account's queued changes: its name on the entry proves nothing (local storage is open
   * to anyone holding the phone), so an entry also needs the seal that only this account's session makes.
   */
  private fileDuCompte(file = this.fileMemoire): ChangementFile[] {
    const id = this.etat.compte?.identifiant;
    return id ? file.filter((e) => e.identifiant === id && estScelle(e, this.cleFile)) : [];
  }

  /** Answers false when storage refused the queue; memory keeps it anyway. */
  private garderFile(file: ChangementFile[]): boolean {
    this.fileMemoire = file;
    return ecrireFile(file, this.stockage());
  }

  private reconstruireTables() {
    if (this.tablesSnapshot === null) return;
    const file = this.fileDuCompte(this.fileMemoire);
    // Unchanged snapshot and queue: the screens keep the same tables and do not reload.
    const cle = `${String((this.tablesSnapshot as { revision?: unknown }).revision)}|${JSON.stringify(file)}`;
    if (cle === this.cleTables && this.etat.tables) return;
    this.cleTables = cle;
    this.changer({ tables: superposerFile((this.tablesSnapshot as { tables?: unknown }).tables, file) });
  }

  // --- session ---
  /** Start-up with the stored token; answers whether the session was resumed. */
  async reprendre(): Promise<boolean> {
    const jeton = (this.d.lireJeton ?? (() => ""))();
    if (!jeton) return false;
    this.cleFile = (this.d.lireCleFile ?? (() => ""))();
    const r = await this.api.snapshot(jeton);
    const compte = compteDe(r.ok === true ? r.compte : null);
    if (!compte) {
      this.d.effacerJeton?.();
      this.changer({ message: r.erreur ? chaine(r.erreur) : this.etat.message });
      return false;
    }
    this.derniereActivite = this.maintenant();
    this.changer({ jeton, compte, structure: fusionnerStructure(r.structure), enLigne: true, message: "" });
    this.prendreSnapshot(r);
    return true;
  }

  /** After a successful sign-in on the connection screen, with the account's queue key (`cleFileAttente`). */
  async connecte(r: ResultatRequete, cleFile = ""): Promise<void> {
    this.cleFile = cleFile;
    this.derniereActivite = this.maintenant();
    this.cacheDepuis = null;
    this.tablesSnapshot = null;
    this.cleTables = "";
    this.fileMemoire = this.file();
    this.changer({
      jeton: chaine(r.token),
      compte: compteDe(r.compte),
      structure: fusionnerStructure(r.structure),
      tables: null,
      enLigne: true,
      message: "",
    });
    await this.rafraichir();
  }

  private prendreSnapshot(r: ResultatRequete) {
    if (r.tables !== undefined) {
      this.tablesSnapshot = { revision: r.revision, tables: r.tables };
      this.fileMemoire = this.file();
      this.reconstruireTables();
    }
  }

  /** Local sign-out: the token, the account and the tables are forgotten; the queue stays. */
  private deconnecterLocalement(message: string) {
    this.d.effacerJeton?.();
    this.cleFile = "";
    this.tablesSnapshot = null;
    this.cleTables = "";
    this.conflits().vider();
    this.changer({ jeton: "", compte: null, tables: null, message, enLigne: true });
  }

  /** Sign-out on request, on inactivity: server and local. */
  async deconnecter(message: string = MESSAGES_COLLABORATEUR.deconnexion): Promise<void> {
    const jeton = this.etat.jeton;
    this.deconnecterLocalement(message);
    if (jeton) await this.api.deconnexion(jeton);
  }

  async rafraichir(): Promise<void> {
    const jeton = this.etat.jeton;
    if (!jeton) return;
    const r = await this.api.snapshot(jeton);
    if (jeton !== this.etat.jeton) return;
    if (r.revoked)
      return this.deconnecterLocalement(chaine(r.erreur) || MESSAGES_COLLABORATEUR.revoqueRefresh);
    if (r.ok !== true) return this.changer({ enLigne: false });
    const compte = compteDe(r.compte);
    this.changer({
      enLigne: true,
      structure: fusionnerStructure(r.structure),
      ...(compte ? { compte } : {}),
    });
    this.prendreSnapshot(r);
  }

  // --- changes ---
  private ajouterConflit(e: ChangementFile, r: ResultatRequete) {
    if (!estObjet(r.current) || !e.record) return;
    this.conflits().ajouter({
      id: chaine(e.record.id),
      table: e.table,
      local: e.record,
      distant: r.current,
      source: "wifi",
    });
  }

  /** The change hook of the module screens, the form and the CSV import (bound: handed over as is). */
  muter = (m: MutationDemandee): Promise<ReponseChangement> => this.envoyerChangement(m);

  private async envoyerChangement(m: MutationDemandee): Promise<ReponseChangement> {
    const jeton = this.etat.jeton;
    const compte = this.etat.compte;
    if (!jeton || !compte) return { ok: false, message: MESSAGES_COLLABORATEUR.sansSession };
    const changement = versChangement(
      m,
      compte.identifiant,
      new Date(this.maintenant()).toISOString(),
      this.uuid,
    );
    const r = await this.api.mutation(jeton, sansAuteur(changement), false);
    if (r.revoked) {
      const message = chaine(r.erreur) || MESSAGES_COLLABORATEUR.revoqueMutation;
      this.deconnecterLocalement(message);
      return { ok: false, message };
    }
    if (r.offline) {
      const scelle = scellerChangement(changement, this.cleFile);
      const garde = this.garderFile(ajouterALaFile(this.file(), scelle));
      this.changer({ enLigne: false });
      this.reconstruireTables();
      return {
        ok: true,
        offline: true,
        record: m.record,
        message: garde ? MESSAGES_COLLABORATEUR.horsLigne : MESSAGE_STOCKAGE_PLEIN,
      };
    }
    if (r.conflict && r.current && m.record) {
      this.ajouterConflit(changement, r);
      return { ok: false, conflict: true, message: MESSAGES_COLLABORATEUR.conflit };
    }
    if (r.ok === true) {
      this.changer({ enLigne: true });
      await this.rafraichir();
      return { ok: true, record: estObjet(r.record) ? r.record : m.record };
    }
    return { ok: false, message: chaine(r.erreur) || MESSAGES_COLLABORATEUR.refus };
  }

  /**
   * Sends the signed-in account's queued changes in order. The changes accepted before a network failure
   * leave the queue; the failing one and those after it stay. Only the entries sent are removed, so a change
   * queued meanwhile is kept.
   */
  private async rejouerFile(): Promise<void> {
    const jeton = this.etat.jeton;
    const aEnvoyer = this.fileDuCompte(this.file());
    if (!jeton || aEnvoyer.length === 0) return;
    const envoyes: ChangementFile[] = [];
    const refusees: string[] = [];
    let arret = false;
    for (const e of aEnvoyer) {
      const r = await this.api.mutation(jeton, sansAuteur(e), false);
      if (r.revoked) {
        this.deconnecterLocalement(chaine(r.erreur) || MESSAGES_COLLABORATEUR.revoqueRejeu);
        arret = true;
        break;
      }
      if (r.offline) {
        this.changer({ enLigne: false });
        arret = true;
        break;
      }
      if (r.conflict) this.ajouterConflit(e, r);
      // A refusal is final (the main device will never take that change): it leaves the queue, but the
      // person who made it is told, never left believing it went through.
      else if (r.ok !== true) refusees.push(chaine(r.erreur) || MESSAGES_COLLABORATEUR.refus);
      envoyes.push(e);
    }
    if (envoyes.length > 0) this.garderFile(retirerEnvoyes(this.file(), envoyes));
    this.reconstruireTables();
    this.changer(refusees.length > 0 ? { message: messageRefusees(refusees) } : {});
    if (!arret) await this.rafraichir();
  }

  /**
   * The 4-second timer, the "Synchroniser" button and a reconnection share this guard: a second call while
   * an exchange waits on the network joins it instead of starting another.
   */
  synchroniser(): Promise<void> {
    if (this.echangeEnCours) return this.echangeEnCours;
    const exchange = (async () => {
      try {
        if (this.fileDuCompte(this.file()).length > 0) await this.rejouerFile();
        else await this.rafraichir();
      } finally {
        this.echangeEnCours = null;
      }
    })();
    this.echangeEnCours = exchange;
    return exchange;
  }

  /**
   * Settles a conflict of source "wifi" and answers the sentence to show: "local" sends the local version
   * again with `force` and the main device's version as base; "distant" keeps the main device's. Either way
   * the queued changes of that record go. A failed send throws its message: the conflict and the queue stay.
   */
  async resoudreConflit(conflit: ConflitWifi, choix: "local" | "distant"): Promise<string> {
    const jeton = this.etat.jeton;
    if (!jeton) throw new Error(MESSAGES_COLLABORATEUR.sansSession);
    if (choix === "local") {
      const version = Number(conflit.distant.version_enregistrement);
      const r = await this.api.mutation(
        jeton,
        {
          op_uuid: this.uuid(),
          type: "upsert",
          table: conflit.table,
          record: conflit.local,
          base_version: Number.isFinite(version) ? version : undefined,
          cree_le: new Date(this.maintenant()).toISOString(),
        },
        true,
      );
      if (r.revoked) {
        const message = chaine(r.erreur) || MESSAGES_COLLABORATEUR.revoqueMutation;
        this.deconnecterLocalement(message);
        throw new Error(message);
      }
      if (r.ok !== true) {
        this.changer({ enLigne: r.offline ? false : this.etat.enLigne });
        throw new Error(chaine(r.erreur) || MESSAGES_COLLABORATEUR.refus);
      }
    }
    // Only this account's own entries of that record go; another account's wait for their author.
    const toute = this.file();
    const propres = new Set(this.fileDuCompte(toute));
    const file = toute.filter(
      (e) => !(propres.has(e) && e.table === conflit.table && e.record?.id === conflit.id),
    );
    this.garderFile(file);
    this.reconstruireTables();
    await this.rafraichir();
    const court = conflit.id.slice(0, 10);
    return choix === "local"
      ? `Conflit résolu sur ${court} (version locale conservée).`
      : `Conflit résolu sur ${court} (version distante appliquée).`;
  }

  // --- inactivity ---
  activite() {
    this.derniereActivite = this.maintenant();
  }

  /** Every 15 seconds while signed in. */
  verifierInactivite() {
    if (!this.etat.compte) return;
    if (this.maintenant() - this.derniereActivite >= DELAI_INACTIVITE_WIFI_MS) {
      void this.deconnecter(MESSAGES_COLLABORATEUR.inactivite);
    }
  }

  visibilite(cache: boolean) {
    if (!this.etat.compte) return;
    if (cache) {
      this.cacheDepuis = this.maintenant();
      return;
    }
    const depuis = this.cacheDepuis;
    this.cacheDepuis = null;
    if (depuis !== null && this.maintenant() - depuis >= DELAI_INACTIVITE_WIFI_MS) {
      void this.deconnecter(MESSAGES_COLLABORATEUR.arrierePlan);
    }
  }
}

/** The author stays in the queue; the server takes the author from the session. */
function sansAuteur(e: ChangementFile): Omit<ChangementFile, "identifiant"> {
  const copie: Partial<ChangementFile> = { ...e };
  delete copie.preuve;
  delete copie.identifiant;
  return copie as Omit<ChangementFile, "identifiant">;
}

/** What the phone says of queued changes the main device refused, each with its reason. */
export function messageRefusees(raisons: readonly string[]): string {
  const uniques = [...new Set(raisons)];
  const entete =
    raisons.length === 1
      ? "1 modification en attente refusée par l'appareil maître"
      : `${raisons.length} modifications en attente refusées par l'appareil maître`;
  return `${entete} : ${uniques.join(" ")}`;
}
