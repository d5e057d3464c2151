// The main device's exchange with its LAN server: pull the collaborators' changes, apply them through the
// record store under their names, take back the accounts and invitations, publish a fresh snapshot.
//
// A pulled batch is gone from the server, so it is kept in `meta` before anything is applied, with the
// position reached, and finished before the next pull (also after a restart). The snapshot is published
// only when something changed since the last publish, or when the server's revision shows it lost its copy.
import {
  enregistrerFiche,
  enUneTransaction,
  journaliserDans,
  lireMeta,
  LONGUEUR_MAX_IDENTIFIANT,
  moduleParTable,
  ouvrirBase,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_META,
  supprimerFiches,
  CLE_TOMBSTONES,
  texteSur,
  validerFiche,
} from "../core";
import type { Compte } from "../comptes/compte";
import { fournirPiecesDemandees, publierPieces, recevoirPieces } from "../pieces";
import type { HoteWifi, SessionWifi, Tirage } from "./hoteWifi";
import { CLE_INVITATIONS, type Invitation } from "./invitations";

export const CLE_LOT = "lot_wifi_en_attente";
export const CLE_POSITION_LOT = "lot_wifi_position";
export const UTILISATEUR_PAR_DEFAUT = "collab_wifi";
/** Changes refused here, kept aside (as text) for the owner to read; the newest stay. */
export const CLE_REFUSES = "changements_wifi_refuses";
export const MAX_REFUSES = 200;
/** Exchanges a change may fail in before it is set aside, so a stuck change never holds back the rest. */
export const ESSAIS_MAX = 3;
const CLE_ESSAIS = "lot_wifi_essais";

export interface ChangementRefuse {
  recu_le: string;
  utilisateur: string;
  table: string;
  id: string;
  erreur: string;
  /** The change as received, as text: it never goes back into a store by mistake. */
  changement: string;
}

/** The changes set aside, newest first; an entry of another shape (an older version's) is skipped. */
export async function lireChangementsRefuses(): Promise<ChangementRefuse[]> {
  const lus = await lireMeta<unknown>(CLE_REFUSES);
  if (!Array.isArray(lus)) return [];
  const champs = ["recu_le", "utilisateur", "table", "id", "erreur", "changement"] as const;
  return lus
    .filter((x): x is ChangementRefuse => estObjet(x) && champs.every((c) => typeof x[c] === "string"))
    .reverse();
}

/** A change the store would refuse, refused before anything is written: the reason in French. */
export class RefusChangement extends Error {}

export const messageRefus = (utilisateur: string, erreur: string) =>
  `Modification reçue de « ${utilisateur} » refusée et mise de côté. ${erreur}`;

export interface DependancesEchange {
  hote: () => HoteWifi;
  /** The snapshot as JSON text. */
  instantane: () => Promise<string>;
  /** Accounts were taken back from the server. */
  surComptes?: () => void;
  surInvitations?: (liste: Invitation[]) => void;
  /** At least one change was applied: recount. */
  surDonnees?: () => void;
  /** After each exchange: null when the server was reached and holds this device's state, else why not. */
  surServeur?: (erreur: string | null) => void;
  /** Changes were refused and set aside: the sentences to show the owner. */
  surRefus?: (messages: string[]) => void;
  surSessions?: (sessions: SessionWifi[] | undefined, revision: number | undefined) => void;
}

type Objet = Record<string, unknown>;
const estObjet = (v: unknown): v is Objet => v !== null && typeof v === "object" && !Array.isArray(v);
const texte = (v: unknown) => (typeof v === "string" ? v : "");

/** Where the store stands, read cheaply: the journal's last entry changes with every journalled write. */
async function empreinteStore(): Promise<string> {
  const db = await ouvrirBase();
  const curseur = await db.transaction(STORE_JOURNAL).store.index("horodatage").openKeyCursor(null, "prev");
  return curseur ? `${String(curseur.key)}|${String(curseur.primaryKey)}` : "";
}

async function dejaSupprimee(table: string, id: string): Promise<boolean> {
  const db = await ouvrirBase();
  if ((await db.getKey(table, id)) !== undefined) return false;
  const t = (await db.get(STORE_META, CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return Array.isArray(t?.valeur) && t.valeur.some((x: Objet) => x?.table === table && x?.id === id);
}

/**
 * What a sign-in through the server may change in an account: its secrets and first-access flag. The rest
 * stays as stored here, so a revocation made while the server's copy waited to be pulled is not undone, and
 * no account is created or given another role from the server's side.
 */
export function reprendreCompte(stocke: Compte, recu: Objet): Compte {
  const compte = { ...stocke };
  for (const cle of ["sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"] as const) {
    if (typeof recu[cle] === "string") compte[cle] = recu[cle];
  }
  if (typeof recu.premier_acces === "boolean") compte.premier_acces = recu.premier_acces;
  return compte;
}

const utilisateurDe = (m: unknown) =>
  (estObjet(m) ? texte(m.utilisateur).slice(0, 100) : "") || UTILISATEUR_PAR_DEFAUT;

/**
 * Applies one change; false when it is skipped (unknown shape or table). A change whose record the
 * catalogue refuses throws `RefusChangement` before anything is written.
 */
export async function appliquerMutation(m: unknown): Promise<boolean> {
  if (!estObjet(m)) return false;
  const table = texte(m.table);
  if (!moduleParTable(table)) return false;
  const utilisateur = utilisateurDe(m);
  if (m.type === "upsert" && m.record !== undefined) {
    const r = validerFiche(table, m.record);
    if (!r.ok) throw new RefusChangement(r.erreur);
    await enregistrerFiche(table, r.fiche, utilisateur, false);
    return true;
  }
  const id = texte(m.id);
  if (m.type === "delete" && id.length > LONGUEUR_MAX_IDENTIFIANT)
    throw new RefusChangement(
      `Suppression refusée : l'identifiant dépasse ${LONGUEUR_MAX_IDENTIFIANT} caractères.`,
    );
  if (m.type === "delete" && id) {
    // Replayed after an interruption: a deletion already made is not journalled twice.
    if (!(await dejaSupprimee(table, id))) await supprimerFiches(table, [id], utilisateur);
    return true;
  }
  return false;
}

/**
 * Sets a change aside in `meta`, journals the refusal and moves the batch past it, in one transaction.
 * Returns the sentence for the owner.
 */
async function mettreDeCote(m: unknown, e: unknown, position: number): Promise<string> {
  const utilisateur = utilisateurDe(m);
  const erreur = e instanceof Error ? e.message : texteSur(e);
  const o = estObjet(m) ? m : {};
  const table = texte(o.table).slice(0, 100);
  const record = estObjet(o.record) ? o.record : {};
  const id = texteSur(o.id ?? record.id).slice(0, LONGUEUR_MAX_IDENTIFIANT);
  const refuse: ChangementRefuse = {
    recu_le: new Date().toISOString(),
    utilisateur,
    table,
    id,
    erreur,
    changement: texteSur(m).slice(0, 300 * 1024),
  };
  await enUneTransaction([STORE_META, STORE_JOURNAL], async (tx) => {
    const meta = tx.objectStore(STORE_META);
    const lus = ((await meta.get(CLE_REFUSES)) as { valeur?: unknown } | undefined)?.valeur;
    const liste = [...(Array.isArray(lus) ? lus : []), refuse].slice(-MAX_REFUSES);
    await meta.put({ cle: CLE_REFUSES, valeur: liste });
    await meta.put({ cle: CLE_POSITION_LOT, valeur: position + 1 });
    await journaliserDans(tx, utilisateur, "CHANGEMENT_WIFI_REFUSE", `${table}:${id}`, erreur.slice(0, 300));
  });
  return messageRefus(utilisateur, erreur);
}

export class BoucleEchange {
  private garde = false;
  private modifie = true;
  private empreintePubliee: string | null = null;
  private revisionPubliee = 0;

  constructor(private readonly d: DependancesEchange) {}

  get enCours(): boolean {
    return this.garde;
  }

  /** Something this page changed (profile, invitations, accounts) must reach the server. */
  marquerModifie(): void {
    this.modifie = true;
  }

  /** Builds and sends the snapshot whatever changed. */
  async publier(): Promise<void> {
    const hote = this.d.hote();
    if (!hote.present) return;
    this.modifie = false;
    const empreinte = await empreinteStore();
    try {
      const r = await hote.publier(await this.d.instantane());
      if (!r.ok) throw new Error(r.erreur || "publication refusée par le serveur.");
      // The attachments' descriptions go apart from the snapshot: phones download a file only to open it.
      await publierPieces();
      this.empreintePubliee = empreinte;
      this.revisionPubliee = r.revision;
    } catch (e) {
      this.modifie = true;
      throw e;
    }
  }

  /** One exchange; does nothing while another runs. Failures end it silently. */
  async echanger(): Promise<void> {
    const hote = this.d.hote();
    if (this.garde || !hote.present) return;
    this.garde = true;
    try {
      let applique = await this.terminerLotGarde();
      const tirage = await hote.tirer();
      if (tirage.mutations.length > 0 || tirage.comptes_maj !== null || tirage.invitations_maj !== null) {
        await enUneTransaction([STORE_META], async (tx) => {
          await tx.objectStore(STORE_META).put({ cle: CLE_LOT, valeur: tirage });
          await tx.objectStore(STORE_META).put({ cle: CLE_POSITION_LOT, valeur: 0 });
        });
        applique = (await this.appliquerLot(tirage, 0)) || applique;
      }
      // Photos collaborators attached, after the changes that may have made their records. A failure
      // leaves them on the host for the next exchange.
      if ((await recevoirPieces().catch(() => 0)) > 0) this.d.surDonnees?.();
      // Files of this device that a phone is opening; a failure leaves the request for the next exchange.
      await fournirPiecesDemandees().catch(() => 0);
      this.d.surSessions?.(tirage.sessions, tirage.revision);
      const perdu = typeof tirage.revision === "number" && tirage.revision < this.revisionPubliee;
      if (applique || perdu || this.modifie || (await empreinteStore()) !== this.empreintePubliee)
        await this.publier();
      this.d.surServeur?.(null);
    } catch (e) {
      // The next tick tries again; a pulled batch waits in `meta`. The owner is told meanwhile.
      this.d.surServeur?.(e instanceof Error && e.message ? e.message : "erreur inconnue.");
    } finally {
      this.garde = false;
    }
  }

  /** One more failed attempt at position `i` of the kept batch; returns the attempts so far. */
  private async compterEssai(i: number): Promise<number> {
    return enUneTransaction([STORE_META], async (tx) => {
      const lu = ((await tx.objectStore(STORE_META).get(CLE_ESSAIS)) as { valeur?: unknown } | undefined)
        ?.valeur;
      const avant = estObjet(lu) && lu.position === i && typeof lu.essais === "number" ? lu.essais : 0;
      await tx.objectStore(STORE_META).put({ cle: CLE_ESSAIS, valeur: { position: i, essais: avant + 1 } });
      return avant + 1;
    });
  }

  private async terminerLotGarde(): Promise<boolean> {
    const lot = await lireMeta<Tirage>(CLE_LOT);
    if (!estObjet(lot)) return false;
    const position = await lireMeta<number>(CLE_POSITION_LOT);
    return this.appliquerLot(lot, typeof position === "number" ? position : 0);
  }

  /** Applies a kept batch from `debut`, then forgets it; true when a change was applied. */
  private async appliquerLot(lot: Tirage, debut: number): Promise<boolean> {
    const mutations = Array.isArray(lot.mutations) ? lot.mutations : [];
    let applique = false;
    const refus: string[] = [];
    for (let i = debut; i < mutations.length; i++) {
      try {
        if (await appliquerMutation(mutations[i])) applique = true;
      } catch (e) {
        // A refused change is set aside at once; any other failure (a full disk) waits for the next
        // exchange, a few times, then is set aside too so the changes after it still arrive.
        const essais = e instanceof RefusChangement ? ESSAIS_MAX : await this.compterEssai(i);
        if (essais < ESSAIS_MAX) {
          if (refus.length > 0) this.d.surRefus?.(refus);
          throw e;
        }
        refus.push(await mettreDeCote(mutations[i], e, i));
        continue;
      }
      await enUneTransaction([STORE_META], (tx) =>
        tx.objectStore(STORE_META).put({ cle: CLE_POSITION_LOT, valeur: i + 1 }),
      );
    }
    if (refus.length > 0) this.d.surRefus?.(refus);
    const comptes = Array.isArray(lot.comptes_maj) ? lot.comptes_maj.filter(estObjet) : [];
    const invitations = Array.isArray(lot.invitations_maj) ? (lot.invitations_maj as Invitation[]) : null;
    await enUneTransaction([STORE_COMPTES, STORE_META], async (tx) => {
      const store = tx.objectStore(STORE_COMPTES);
      for (const c of comptes) {
        const stocke = texte(c.id) ? ((await store.get(texte(c.id))) as Compte | undefined) : undefined;
        if (stocke) await store.put(reprendreCompte(stocke, c));
      }
      if (invitations) await tx.objectStore(STORE_META).put({ cle: CLE_INVITATIONS, valeur: invitations });
      await tx.objectStore(STORE_META).delete(CLE_LOT);
      await tx.objectStore(STORE_META).delete(CLE_POSITION_LOT);
      await tx.objectStore(STORE_META).delete(CLE_ESSAIS);
    });
    if (comptes.length > 0) {
      this.modifie = true;
      this.d.surComptes?.();
    }
    if (invitations) {
      this.modifie = true;
      this.d.surInvitations?.(invitations);
    }
    if (applique) this.d.surDonnees?.();
    return applique;
  }
}
