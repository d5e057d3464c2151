// The main device's exchange with its LAN server: pull the collaborators' changes, apply them through the
// record store under their names, take back the accounts and invitations, publish a fresh snapshot.
//
// A pulled batch is gone from the server, so it is kept in `meta` before anything is applied, with the
// position reached, and finished before the next pull (also after a restart). The snapshot is published
// only when something changed since the last publish, or when the server's revision shows it lost its copy.
import {
  enregistrerFiche,
  enUneTransaction,
  lireMeta,
  moduleParTable,
  ouvrirBase,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_META,
  supprimerFiches,
  CLE_TOMBSTONES,
  estObjet,
  chaine,
} from "../core";
import type { Compte } from "../comptes/compte";
import type { HoteWifi, SessionWifi, Tirage } from "./hoteWifi";
import { CLE_INVITATIONS, type Invitation } from "./invitations";

export const CLE_LOT = "lot_wifi_en_attente";
export const CLE_POSITION_LOT = "lot_wifi_position";
export const UTILISATEUR_PAR_DEFAUT = "collab_wifi";

export interface DependancesEchange {
  hote: () => HoteWifi;
  /** The snapshot as JSON text. */
  instantane: () => Promise<string>;
  /** Accounts were taken back from the server. */
  surComptes?: () => void;
  surInvitations?: (liste: Invitation[]) => void;
  /** At least one change was applied: recount. */
  surDonnees?: () => void;
  surSessions?: (sessions: SessionWifi[] | undefined, revision: number | undefined) => void;
}

type Objet = Record<string, unknown>;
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

/** Applies one change; false when it is skipped (unknown shape or table). */
export async function appliquerMutation(m: unknown): Promise<boolean> {
  if (!estObjet(m)) return false;
  const table = chaine(m.table);
  if (!moduleParTable(table)) return false;
  const utilisateur = chaine(m.utilisateur) || UTILISATEUR_PAR_DEFAUT;
  if (m.type === "upsert" && estObjet(m.record)) {
    await enregistrerFiche(table, m.record, utilisateur, false);
    return true;
  }
  const id = chaine(m.id);
  if (m.type === "delete" && id) {
    // Replayed after an interruption: a deletion already made is not journalled twice.
    if (!(await dejaSupprimee(table, id))) await supprimerFiches(table, [id], utilisateur);
    return true;
  }
  return false;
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
      this.d.surSessions?.(tirage.sessions, tirage.revision);
      const perdu = typeof tirage.revision === "number" && tirage.revision < this.revisionPubliee;
      if (applique || perdu || this.modifie || (await empreinteStore()) !== this.empreintePubliee)
        await this.publier();
    } catch {
      // The next tick tries again; a pulled batch waits in `meta`.
    } finally {
      this.garde = false;
    }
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
    for (let i = debut; i < mutations.length; i++) {
      if (await appliquerMutation(mutations[i])) applique = true;
      await enUneTransaction([STORE_META], (tx) =>
        tx.objectStore(STORE_META).put({ cle: CLE_POSITION_LOT, valeur: i + 1 }),
      );
    }
    const comptes = Array.isArray(lot.comptes_maj) ? lot.comptes_maj.filter(estObjet) : [];
    const invitations = Array.isArray(lot.invitations_maj) ? (lot.invitations_maj as Invitation[]) : null;
    await enUneTransaction([STORE_COMPTES, STORE_META], async (tx) => {
      const store = tx.objectStore(STORE_COMPTES);
      for (const c of comptes) {
        const stocke = chaine(c.id) ? ((await store.get(chaine(c.id))) as Compte | undefined) : undefined;
        if (stocke) await store.put(reprendreCompte(stocke, c));
      }
      if (invitations) await tx.objectStore(STORE_META).put({ cle: CLE_INVITATIONS, valeur: invitations });
      await tx.objectStore(STORE_META).delete(CLE_LOT);
      await tx.objectStore(STORE_META).delete(CLE_POSITION_LOT);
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
