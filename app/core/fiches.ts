// Business records of the five module stores: saves with idempotency and versions, deletions with
// tombstones, examples and restore. Each operation is one read-write transaction, journal entry
// included, so a failure leaves nothing half-written.
import { estObjet } from "./valeurs";
import {
  CLE_TOMBSTONES,
  cleTombstoneListee,
  ecrireParLots,
  enUneTransaction,
  ouvrirBase,
  STORE_COMPTES,
  STORE_JOURNAL,
  STORE_META,
  STORE_PARAMETRES,
  toutDemander,
  type TransactionEcriture,
} from "./base";
import { appliquerCalculs, catalogue, moduleParTable, valeurNumerique } from "./catalogue";
import {
  chaineIntacte,
  chainerEntrees,
  confirmerTete,
  journaliserDans,
  retenirTete,
  teteDans,
  teteSupposee,
} from "./journal";
import {
  fichesLisibles,
  profondeur,
  refusLignesPlates,
  validerFiche,
  validerFiches,
  validerTombstones,
} from "./validation";
import { nouvelUuid } from "./uuid";
import {
  STORES_PIECES,
  supprimerPiecesDesFichesDans,
  supprimerPiecesOrphelinesDans,
} from "./piecesDesFiches";
import type {
  ContenuRestaure,
  DefinitionModule,
  EntreeJournal,
  Fiche,
  ResultatRestauration,
  Tombstone,
  ValeursFiche,
} from "./types";

export { CLE_TOMBSTONES, PREFIXE_TOMBSTONE_LISTEE } from "./base";
export const MAX_TOMBSTONES = 2000;

/**
 * A deletion dropped from the list of 2000 is kept as one small `meta` row of its own, under this prefix
 * and its "table|id", with its time: a package written before the deletion can then never bring the
 * record back, however many deletions came after it. A later save of the record removes the row.
 */
export const PREFIXE_TOMBSTONE_ARCHIVEE = "tombstone_archivee|";

function toutesTombstones(stockees: unknown, nouvelles: readonly unknown[]): Tombstone[] {
  const parCle = new Map<string, Tombstone>();
  const toutes = [...(Array.isArray(stockees) ? stockees : []), ...nouvelles];
  for (const t of toutes) {
    if (t === null || typeof t !== "object") continue;
    const tombstone = t as Tombstone;
    parCle.set(`${tombstone.table}|${tombstone.id}`, tombstone);
  }
  return [...parCle.values()];
}

/** Map keyed by "table|id": a known key keeps its place, a new one goes last; the newest 2000 stay. */
export function fusionListeTombstones(stockees: unknown, nouvelles: readonly unknown[]): Tombstone[] {
  return toutesTombstones(stockees, nouvelles).slice(-MAX_TOMBSTONES);
}

/** Merges into the stored list inside the caller's transaction; what drops out of the 2000 is archived. */
async function fusionnerTombstonesDans(
  tx: TransactionEcriture,
  nouvelles: readonly unknown[],
): Promise<Tombstone[]> {
  const avant = await lireTombstonesDans(tx);
  const toutes = toutesTombstones(avant, nouvelles);
  const gardees = toutes.slice(-MAX_TOMBSTONES);
  const meta = tx.objectStore(STORE_META);
  await toutDemander(
    toutes
      .slice(0, toutes.length - gardees.length)
      .map(
        (t) => () =>
          meta.put({ cle: `${PREFIXE_TOMBSTONE_ARCHIVEE}${t.table}|${t.id}`, valeur: t.deleted_at }),
      ),
  );
  await ecrireTombstonesDans(tx, avant, gardees);
  return gardees;
}

/** Every deletion this device knows, "table|id" → when: the archived ones, then the list over them. */
export async function suppressionsConnuesDans(tx: TransactionEcriture): Promise<Map<string, string>> {
  const plage = IDBKeyRange.bound(PREFIXE_TOMBSTONE_ARCHIVEE, `${PREFIXE_TOMBSTONE_ARCHIVEE}\uffff`);
  const archivees = (await tx.objectStore(STORE_META).getAll(plage)) as { cle: string; valeur?: unknown }[];
  const connues = new Map<string, string>();
  for (const a of archivees)
    connues.set(a.cle.slice(PREFIXE_TOMBSTONE_ARCHIVEE.length), String(a.valeur ?? ""));
  for (const t of await lireTombstonesDans(tx)) connues.set(`${t.table}|${t.id}`, String(t.deleted_at ?? ""));
  return connues;
}

/** A record saved again, or brought back, is no longer deleted anywhere. */
export async function oublierSuppressionDans(
  tx: TransactionEcriture,
  table: string,
  id: string,
): Promise<void> {
  await tx.objectStore(STORE_META).delete(`${PREFIXE_TOMBSTONE_ARCHIVEE}${table}|${id}`);
}

/** The stored tombstone list, read inside the caller's transaction. */
export async function lireTombstonesDans(tx: TransactionEcriture): Promise<Tombstone[]> {
  const enregistrement = (await tx.objectStore(STORE_META).get(CLE_TOMBSTONES)) as
    { valeur?: unknown } | undefined;
  return Array.isArray(enregistrement?.valeur) ? (enregistrement.valeur as Tombstone[]) : [];
}

/**
 * Replaces the stored list (`avant`, as read in this transaction) by `apres`, and keeps the rows of the
 * listed tombstones in step: the one writer of the list, so a row exists exactly for what the list holds.
 */
export async function ecrireTombstonesDans(
  tx: TransactionEcriture,
  avant: readonly unknown[],
  apres: readonly Tombstone[],
): Promise<void> {
  const meta = tx.objectStore(STORE_META);
  const cles = (liste: readonly unknown[]) =>
    new Set(
      liste.filter((t) => t !== null && typeof t === "object").map((t) => cleTombstoneListee(t as Tombstone)),
    );
  const [anciennes, nouvelles] = [cles(avant), cles(apres)];
  await toutDemander([
    () => meta.put({ cle: CLE_TOMBSTONES, valeur: apres }),
    ...[...anciennes].filter((c) => !nouvelles.has(c)).map((c) => () => meta.delete(c)),
    ...[...nouvelles].filter((c) => !anciennes.has(c)).map((c) => () => meta.put({ cle: c, valeur: true })),
  ]);
}

/** Whether (table, id) is in the list, by its row: one keyed read, whatever the list's length. */
function estListeeDans(tx: TransactionEcriture, table: string, id: string): Promise<boolean> {
  return tx
    .objectStore(STORE_META)
    .getKey(cleTombstoneListee({ table, id }))
    .then((cle) => cle !== undefined);
}

/** The record a save stores: the values over the stored record, worked out, with the next version. */
export function ficheFusionnee(
  module: DefinitionModule,
  stockee: Fiche | undefined,
  valeurs: ValeursFiche,
  o: { id: string; opUuid: string; maintenant: string; formation: boolean },
): Fiche {
  const fusion = appliquerCalculs(module, { ...(stockee ?? {}), ...valeurs });
  return {
    ...fusion,
    id: o.id,
    op_uuid: o.opUuid,
    version_enregistrement: (stockee ? Math.trunc(valeurNumerique(stockee.version_enregistrement)) : 0) + 1,
    cree_le: stockee?.cree_le ?? o.maintenant,
    modifie_le: o.maintenant,
    est_exemple: fusion.est_exemple === true,
    est_formation: o.formation,
  };
}

/** The module of a store, or a French refusal. */
export function exigerModule(table: string): DefinitionModule {
  const module = moduleParTable(table);
  if (!module) throw new Error(`Module inconnu : « ${String(table)} ».`);
  return module;
}

export function texteNonVide(valeur: unknown): string | undefined {
  if (valeur === undefined || valeur === null) return undefined;
  const t = String(valeur);
  return t === "" ? undefined : t;
}

/** A save whose guess of the journal's head proved wrong: its transaction is undone and it reads the head. */
class TeteDeplacee extends Error {}

/**
 * A record whose id was drawn here: nothing can be stored or deleted under it yet, so nothing is read
 * before writing. Its journal entry chains on the head this page remembers, checked by a read requested
 * with the writes, in the same round: a head that moved undoes the transaction.
 */
async function creerDans(
  tx: TransactionEcriture,
  fiche: Fiche,
  table: string,
  utilisateur: string,
  formation: boolean,
): Promise<Fiche> {
  // add, never put: neither the record nor the entry ever overwrites one.
  const ajouterFiche = () => tx.objectStore(table).add(fiche);
  if (formation) {
    await ajouterFiche();
    return fiche;
  }
  const demande = {
    utilisateur,
    action: "CREATION",
    cible: `${table}:${fiche.id}`,
    details: `version=${fiche.version_enregistrement}`,
  };
  const tete = teteSupposee();
  if (!tete) {
    const [entree] = chainerEntrees(await teteDans(tx), [demande]);
    await toutDemander([ajouterFiche, () => tx.objectStore(STORE_JOURNAL).add(entree)]);
    retenirTete(entree);
    return fiche;
  }
  const [entree] = chainerEntrees(tete, [demande]);
  // A save started before this one commits chains on this entry; it is checked all the same.
  retenirTete(entree);
  let deplacee = false;
  try {
    await toutDemander([
      () =>
        confirmerTete(tx, tete).then((tenue) => {
          if (tenue) return;
          deplacee = true;
          tx.abort();
        }),
      ajouterFiche,
      () => tx.objectStore(STORE_JOURNAL).add(entree),
    ]);
  } catch (erreur) {
    throw deplacee ? new TeteDeplacee() : erreur;
  }
  return fiche;
}

/** Save record: idempotent per `op_uuid`, versioned, journalled unless in training mode. */
export async function enregistrerFiche(
  table: string,
  valeurs: ValeursFiche,
  utilisateur: string,
  formation = false,
): Promise<Fiche> {
  const module = exigerModule(table);
  if (!estObjet(valeurs)) throw new Error("Fiche invalide : les valeurs des champs manquent.");
  // Doors coerce before calling; here a value the stores cannot hold is refused whoever sends it.
  const controle = validerFiche(table, valeurs);
  if (!controle.ok) throw new Error(controle.erreur);
  const maintenant = new Date().toISOString();
  const idDonne = texteNonVide(valeurs.id);
  const id = idDonne ?? nouvelUuid();
  const opUuid = texteNonVide(valeurs.op_uuid) ?? nouvelUuid();
  const stores = [table, STORE_JOURNAL, STORE_META];
  if (idDonne === undefined) {
    const fiche = ficheFusionnee(module, undefined, valeurs, { id, opUuid, maintenant, formation });
    try {
      return await enUneTransaction(stores, (tx) => creerDans(tx, fiche, table, utilisateur, formation));
    } catch (erreur) {
      if (!(erreur instanceof TeteDeplacee)) throw erreur;
      retenirTete(undefined);
      return enUneTransaction(stores, (tx) => creerDans(tx, fiche, table, utilisateur, formation));
    }
  }
  return enUneTransaction(stores, async (tx) => {
    const store = tx.objectStore(table);
    // Every read requested at once, then every write: two rounds of waiting instead of one per request.
    const [stockee, listee, precedente] = await Promise.all([
      store.get(id) as Promise<Fiche | undefined>,
      formation ? Promise.resolve(false) : estListeeDans(tx, table, id),
      formation ? Promise.resolve(undefined) : teteDans(tx),
    ]);
    if (stockee && stockee.op_uuid === opUuid) return stockee;

    const fiche = ficheFusionnee(module, stockee, valeurs, { id, opUuid, maintenant, formation });
    const ecritures: (() => Promise<unknown>)[] = [() => store.put(fiche)];
    let entree: EntreeJournal | undefined;
    if (!formation) {
      // Only a record deleted before, and saved again, reads the whole list to take itself out of it.
      const tombstones = listee ? await lireTombstonesDans(tx) : [];
      const restantes = tombstones.filter((t) => !(t?.table === table && t?.id === id));
      [entree] = chainerEntrees(precedente, [
        {
          utilisateur,
          action: stockee ? "MODIFICATION" : "CREATION",
          cible: `${table}:${id}`,
          details: `version=${fiche.version_enregistrement}`,
        },
      ]);
      const ajout = entree;
      ecritures.push(
        // Deleted again after its deletion was archived, it may be both listed and archived: both go.
        () => oublierSuppressionDans(tx, table, id),
        ...(listee ? [() => ecrireTombstonesDans(tx, tombstones, restantes)] : []),
        // add, never put: an existing id is never overwritten.
        () => tx.objectStore(STORE_JOURNAL).add(ajout),
      );
    }
    await toutDemander(ecritures);
    if (entree) retenirTete(entree);
    return fiche;
  });
}

/** Delete records: every id given gets a tombstone, existing or not; returns the number of ids given. */
export async function supprimerFiches(
  table: string,
  ids: readonly string[],
  utilisateur: string,
): Promise<number> {
  exigerModule(table);
  if (!Array.isArray(ids)) throw new Error("Suppression impossible : la liste des fiches manque.");
  if (ids.length === 0) return 0;
  const maintenant = new Date().toISOString();
  return enUneTransaction([table, STORE_JOURNAL, STORE_META, ...STORES_PIECES], async (tx) => {
    const store = tx.objectStore(table);
    for (const id of ids) {
      await store.delete(id);
      await supprimerPiecesDesFichesDans(tx, table, [id], utilisateur);
    }
    const nouvelles: Tombstone[] = ids.map((id) => ({
      table,
      id: String(id),
      deleted_at: maintenant,
      deleted_by: String(utilisateur),
    }));
    await fusionnerTombstonesDans(tx, nouvelles);
    await journaliserDans(tx, utilisateur, "SUPPRESSION_GROUPEE", table, `nb=${ids.length}`);
    return ids.length;
  });
}

/** All records of a module store (training and example records included); [] for an unknown store. */
export async function lireFiches(table: string): Promise<Fiche[]> {
  if (!moduleParTable(table)) return [];
  const db = await ouvrirBase();
  return fichesLisibles((await db.getAll(table)) as Fiche[]);
}

export async function lireTombstones(): Promise<Tombstone[]> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get(STORE_META, CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return Array.isArray(enregistrement?.valeur) ? (enregistrement.valeur as Tombstone[]) : [];
}

/** Merges received tombstones into the stored list (whatever their table) and returns the new list. */
export async function fusionnerTombstones(liste: readonly unknown[]): Promise<Tombstone[]> {
  return enUneTransaction([STORE_META], async (tx) => {
    return fusionnerTombstonesDans(tx, Array.isArray(liste) ? liste : []);
  });
}

const tablesModules = () => catalogue.map((m) => m.table);

/** Options of the tombstone application. */
export interface OptionsTombstones {
  /**
   * Keep a local record changed after the deletion (its `modifie_le` later than `deleted_at`): the other
   * device deleted a version that this one has since edited. The tombstone is merged all the same.
   */
  epargnerModifieesApres?: boolean;
}

/** Whether a record was written after a deletion time (both readable as times). */
export function modifieeApres(fiche: Record<string, unknown> | undefined, deletedAt: unknown): boolean {
  const modifie = Date.parse(String(fiche?.modifie_le ?? ""));
  const supprime = Date.parse(String(deletedAt ?? ""));
  return Number.isFinite(modifie) && Number.isFinite(supprime) && modifie > supprime;
}

/**
 * Received tombstones inside the caller's transaction (over the module stores, `meta` and the journal):
 * deletes the local records they name, merges them all into the list, journals the count when above 0.
 */
export async function appliquerTombstonesDans(
  tx: TransactionEcriture,
  liste: readonly unknown[],
  utilisateur: string,
  options: OptionsTombstones = {},
): Promise<number> {
  if (!Array.isArray(liste) || liste.length === 0) return 0;
  let supprimees = 0;
  for (const t of liste) {
    if (t === null || typeof t !== "object") continue;
    const { table, id, deleted_at } = t as Partial<Tombstone>;
    const module = moduleParTable(table);
    const cle = texteNonVide(id);
    if (!module || cle === undefined) continue;
    const store = tx.objectStore(module.table);
    if (options.epargnerModifieesApres) {
      const locale = (await store.get(cle)) as Fiche | undefined;
      if (!locale || modifieeApres(locale, deleted_at)) continue;
    } else if ((await store.getKey(cle)) === undefined) continue;
    await store.delete(cle);
    await supprimerPiecesDesFichesDans(tx, module.table, [cle], utilisateur);
    supprimees++;
  }
  await fusionnerTombstonesDans(tx, liste);
  if (supprimees > 0)
    await journaliserDans(tx, utilisateur, "SYNC_TOMBSTONES", "sync_locale", `nb=${supprimees}`);
  return supprimees;
}

/** Deletes the local records that received tombstones name; returns how many were deleted. */
export async function appliquerTombstonesRecues(
  liste: readonly unknown[],
  utilisateur: string,
): Promise<number> {
  if (!Array.isArray(liste) || liste.length === 0) return 0;
  return enUneTransaction([...tablesModules(), STORE_META, STORE_JOURNAL, ...STORES_PIECES], (tx) =>
    appliquerTombstonesDans(tx, liste, utilisateur),
  );
}

/** Id of the example at 1-based position `position` of a module, as ex-module2-3. */
export function idExemple(module: DefinitionModule, position: number): string {
  return `ex-${module.id}-${position}`;
}

/**
 * The records of one store that the figures count: training records never; example records only while the
 * store holds nothing else, as the module screens' indicators do.
 */
export function fichesRetenues(fiches: readonly ValeursFiche[] | undefined): ValeursFiche[] {
  const horsFormation = (fiches ?? []).filter((f) => f.est_formation !== true);
  const reelles = horsFormation.filter((f) => f.est_exemple !== true);
  return reelles.length ? reelles : horsFormation;
}

/** Stores the examples that are missing (an edited example is left alone); returns how many. */
export async function genererExemples(utilisateur: string): Promise<number> {
  const maintenant = new Date().toISOString();
  return enUneTransaction([...tablesModules(), STORE_JOURNAL], async (tx) => {
    let crees = 0;
    for (const module of catalogue) {
      const store = tx.objectStore(module.table);
      for (const [i, exemple] of module.exemples.entries()) {
        const id = idExemple(module, i + 1);
        if ((await store.getKey(id)) !== undefined) continue;
        const fiche: Fiche = {
          ...appliquerCalculs(module, exemple),
          id,
          op_uuid: `op-${id}`,
          version_enregistrement: 1,
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: true,
          est_formation: false,
        };
        await store.put(fiche);
        crees++;
      }
    }
    await journaliserDans(tx, utilisateur, "GENERATION_EXEMPLES", "tous_modules", `nb=${crees}`);
    return crees;
  });
}

/** Deletes every record still flagged as an example (no tombstones); returns how many. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  return enUneTransaction([...tablesModules(), STORE_JOURNAL, ...STORES_PIECES], async (tx) => {
    let total = 0;
    for (const module of catalogue) {
      const store = tx.objectStore(module.table);
      const fiches = (await store.getAll()) as Fiche[];
      const ids = fiches.filter((f) => f.est_exemple === true).map((f) => f.id);
      await Promise.all(ids.map((id) => store.delete(id)));
      await supprimerPiecesDesFichesDans(tx, module.table, ids, utilisateur);
      total += ids.length;
    }
    await journaliserDans(tx, utilisateur, "EFFACEMENT_EXEMPLES", "tous_modules", `nb=${total}`);
    return total;
  });
}

function cleValide(id: unknown): boolean {
  return (typeof id === "string" && id !== "") || (typeof id === "number" && Number.isFinite(id));
}

/** A restored setting's value may be a profile or a list, never a structure without end. */
const PROFONDEUR_MAX_PARAMETRE = 8;

/** What of the device besides its records a restore puts back, checked before anything is written. */
interface RestesDuContenu {
  comptes?: Record<string, unknown>[];
  journal?: EntreeJournal[];
  parametres?: { cle: string; valeur: unknown }[];
  tombstones?: Tombstone[];
}

function lireRestes(contenu: ContenuRestaure): RestesDuContenu {
  const invalide = (raison: string) => new Error(`Contenu de sauvegarde invalide : ${raison}`);
  const restes: RestesDuContenu = {};
  if (Array.isArray(contenu.comptes)) {
    const refus = refusLignesPlates(contenu.comptes, "id", "comptes");
    if (refus) throw invalide(refus);
    restes.comptes = contenu.comptes as Record<string, unknown>[];
  }
  if (Array.isArray(contenu.journal)) {
    const refus = refusLignesPlates(contenu.journal, "id", "journal d'audit");
    if (refus) throw invalide(refus);
    if (!chaineIntacte(contenu.journal as EntreeJournal[]))
      throw invalide("la chaîne du journal d'audit de la sauvegarde est rompue.");
    restes.journal = contenu.journal as EntreeJournal[];
  }
  if (Array.isArray(contenu.parametres)) {
    for (const p of contenu.parametres) {
      if (!estObjet(p) || typeof p.cle !== "string" || p.cle === "")
        throw invalide("un réglage n'a pas de nom.");
      if (profondeur(p.valeur, PROFONDEUR_MAX_PARAMETRE) > PROFONDEUR_MAX_PARAMETRE)
        throw invalide(`le réglage « ${p.cle.slice(0, 40)} » est imbriqué trop profondément.`);
    }
    restes.parametres = contenu.parametres as { cle: string; valeur: unknown }[];
  }
  if (Array.isArray(contenu.tombstones)) {
    const r = validerTombstones(contenu.tombstones);
    if (!r.ok) throw invalide(r.erreur);
    restes.tombstones = r.tombstones;
  }
  return restes;
}

/**
 * Replaces the module stores present in a restored backup, and the organisation profile when it carries
 * one, in one transaction with its journal entry: a failure part-way leaves the data as it was. A backup
 * of the whole device also brings back its accounts, settings, tombstones and journal; the restore's own
 * entry then continues that journal's chain. An older backup without them leaves those stores as they are.
 */
export async function appliquerDonneesRestaurees(
  contenu: ContenuRestaure,
  utilisateur: string,
): Promise<ResultatRestauration> {
  if (!estObjet(contenu)) throw new Error("Contenu de sauvegarde illisible : aucune donnée à restaurer.");
  const aRemplacer = catalogue.filter((m) => Array.isArray(contenu[m.table]));
  const listes = new Map<string, Fiche[]>();
  for (const module of aRemplacer) {
    const liste = contenu[module.table] as unknown[];
    const fautive = liste.some((f) => !estObjet(f) || !cleValide(f.id));
    if (fautive) {
      throw new Error(
        `Contenu de sauvegarde invalide : un enregistrement de « ${module.nom} » n'a pas d'identifiant.`,
      );
    }
    const r = validerFiches(module.table, liste, { exigerId: true });
    if (!r.ok) throw new Error(`Contenu de sauvegarde invalide : ${r.erreur}`);
    listes.set(module.table, r.fiches as Fiche[]);
  }
  const restes = lireRestes(contenu);
  const structure = estObjet(contenu.structure) ? contenu.structure : undefined;
  if (structure && profondeur(structure, PROFONDEUR_MAX_PARAMETRE) > PROFONDEUR_MAX_PARAMETRE)
    throw new Error(
      "Contenu de sauvegarde invalide : le profil de l'organisation est imbriqué trop profondément.",
    );
  const stores = [
    ...tablesModules(),
    STORE_PARAMETRES,
    STORE_JOURNAL,
    STORE_COMPTES,
    STORE_META,
    ...STORES_PIECES,
  ];
  return enUneTransaction(stores, async (tx) => {
    let lignes = 0;
    const remplacer = async (nom: string, lignesStore: readonly unknown[]) => {
      await tx.objectStore(nom).clear();
      await ecrireParLots(tx, nom, lignesStore);
    };
    for (const module of aRemplacer) {
      const fiches = listes.get(module.table) ?? [];
      await remplacer(module.table, fiches);
      lignes += fiches.length;
    }
    if (restes.comptes) await remplacer(STORE_COMPTES, restes.comptes);
    if (restes.parametres) await remplacer(STORE_PARAMETRES, restes.parametres);
    if (restes.journal) await remplacer(STORE_JOURNAL, restes.journal);
    if (restes.tombstones) await fusionnerTombstonesDans(tx, restes.tombstones);
    if (structure) await tx.objectStore(STORE_PARAMETRES).put({ cle: "structure", valeur: structure });
    await journaliserDans(
      tx,
      utilisateur,
      "RESTAURATION_SAUVEGARDE",
      "base_locale",
      `tables=${aRemplacer.length};lignes=${lignes}`,
    );
    // The attachments of records that the restored stores no longer hold go too, journaled after it.
    await supprimerPiecesOrphelinesDans(tx, new Set(aRemplacer.map((m) => m.table)), utilisateur);
    return structure
      ? { tables: aRemplacer.length, lignes, structure }
      : { tables: aRemplacer.length, lignes };
  });
}
