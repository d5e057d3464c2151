// Sync packages: every operational record of the module stores and the tombstone list, written to a
// file on one device and merged into the database of another.
import {
  appliquerTombstonesDans,
  catalogue,
  CLE_TOMBSTONES,
  enUneTransaction,
  journaliserDans,
  lireMeta,
  ecrireMeta,
  lireTombstonesDans,
  ecrireTombstonesDans,
  modifieeApres,
  moduleParTable,
  nouvelUuid,
  oublierSuppressionDans,
  suppressionsConnuesDans,
  ouvrirBase,
  STORE_JOURNAL,
  STORE_META,
  STORES_PIECES,
  ecrireParLots,
  validerFiches,
  validerTombstones,
  type Fiche,
  type Tombstone,
  estObjet,
} from "../core";
import { enregistrerFichierBlob } from "../documents";
import { fusionnerStructure, lireStructure, STRUCTURE_DEFAUT, type Structure } from "../core";
import { chiffrerSauvegarde, dechiffrerSauvegarde, serialiserEnveloppe } from "./enveloppe";
import { CHAMPS_ENVELOPPE, versionDe } from "../depot/comparaisonConflit";
import type { ChoixConflit, ConflitSync, ContexteResolution } from "../depot/conflits";
import {
  ecrirePiecesRecuesDans,
  piecesDuPaquet,
  verifierPiecesRecues,
  type PiecePaquet,
} from "./paquetPieces";

export const MESSAGES_PAQUET = {
  invalide: "Fichier de synchronisation invalide.",
  pasUnPaquet: "Ce fichier n'est pas un paquet de synchronisation.",
  phraseRequise: "Ce paquet est chiffré : saisissez sa phrase secrète.",
  phraseIncorrecte: "Phrase secrète incorrecte ou paquet de synchronisation invalide.",
  sansChiffrement:
    "Sans chiffrement, le paquet contient en clair les noms et téléphones de vos locataires : toute personne qui le reçoit ou le trouve peut les lire.",
} as const;

/** Marks the backup's envelope as holding a package, so a backup chosen here is told apart at once. */
export const TYPE_PAQUET_CHIFFRE = "paquet_sync";

/** `meta` key of this device's short identifier, written in every package it exports. */
export const CLE_APPAREIL = "identifiant_appareil";

export interface PaquetSync {
  version_format: 1;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Fiche[]>;
  tombstones: Tombstone[];
  /** The writer's business profile, for receipts printed on the other device. */
  structure?: Structure;
  /** The records' attachments, only when asked for at export. */
  pieces_jointes?: PiecePaquet[];
}

export interface OptionsPaquet {
  /** Carry the records' attachments too (off by default: they can be large). */
  pieces?: boolean;
}

export interface FusionEnregistrements {
  ajoutes: Fiche[];
  remplaces: Fiche[];
  conflits: ConflitSync[];
}

export interface ResultatImportPaquet {
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  conflits: ConflitSync[];
  /** Attachments stored from the package. */
  pieces: number;
  /** The package's business profile, merged over the defaults; absent from older packages. */
  structure?: Structure;
}

export function nomFichierPaquet(ms: number): string {
  return `sync-klv-${ms}.json`;
}

/**
 * The record's field values without its envelope, keys sorted: what the conflict dialog compares. Examples
 * loaded on two devices differ only by their creation time, and two devices may store the same fields in
 * another order; neither is a change to settle.
 */
function contenuComparable(fiche: Record<string, unknown>): string {
  const cles = Object.keys(fiche)
    .filter((k) => !CHAMPS_ENVELOPPE.has(k))
    .sort();
  return JSON.stringify(cles.map((k) => [k, fiche[k]]));
}

/**
 * Merge by version of one store: missing records are added, newer versions replace, equal versions with
 * other content become conflicts, older ones are dropped. Pure.
 */
export function fusionnerEnregistrements(
  locaux: readonly Fiche[],
  entrants: readonly Fiche[],
  table: string,
): FusionEnregistrements {
  const parId = new Map(locaux.map((f) => [String(f.id), f]));
  const resultat: FusionEnregistrements = { ajoutes: [], remplaces: [], conflits: [] };
  for (const entrant of entrants) {
    const local = parId.get(String(entrant.id));
    if (!local) resultat.ajoutes.push(entrant);
    else if (versionDe(entrant) > versionDe(local)) resultat.remplaces.push(entrant);
    else if (
      versionDe(entrant) === versionDe(local) &&
      contenuComparable(entrant) !== contenuComparable(local)
    )
      resultat.conflits.push({ table, id: String(entrant.id), local, distant: entrant, source: "paquet" });
  }
  return resultat;
}

/** A short identifier of this device, made once and kept in `meta`. */
export async function identifiantAppareil(): Promise<string> {
  const connu = await lireMeta<string>(CLE_APPAREIL);
  if (typeof connu === "string" && connu !== "") return connu;
  const nouveau = `klv-${nouvelUuid().slice(0, 8)}`;
  await ecrireMeta(CLE_APPAREIL, nouveau);
  return nouveau;
}

export async function construirePaquet(ms = Date.now(), options: OptionsPaquet = {}): Promise<PaquetSync> {
  const appareil = await identifiantAppareil();
  const db = await ouvrirBase();
  const noms = catalogue.map((m) => m.table);
  const tx = db.transaction([...noms, STORE_META], "readonly");
  const [contenus, meta] = await Promise.all([
    Promise.all(noms.map((t) => tx.objectStore(t).getAll() as Promise<Fiche[]>)),
    tx.objectStore(STORE_META).get(CLE_TOMBSTONES) as Promise<{ valeur?: unknown } | undefined>,
  ]);
  const tables: Record<string, Fiche[]> = {};
  noms.forEach((t, i) => (tables[t] = contenus[i].filter((f) => f.est_formation !== true)));
  return {
    version_format: 1,
    appareil_emetteur: appareil,
    genere_le: new Date(ms).toISOString(),
    tables,
    tombstones: Array.isArray(meta?.valeur) ? (meta.valeur as Tombstone[]) : [],
    structure: await lireStructure(),
    ...(options.pieces ? { pieces_jointes: await piecesDuPaquet(tables) } : {}),
  };
}

/**
 * The file's text: the package inside the backup's AES-256-GCM envelope when a pass phrase is given
 * (same derivation and iterations), the plain package otherwise.
 */
export async function texteFichierPaquet(
  paquet: PaquetSync,
  phrase: string | null,
  iterations?: number,
): Promise<string> {
  if (phrase === null) return JSON.stringify(paquet, null, 2);
  const enveloppe = await chiffrerSauvegarde(paquet, phrase, iterations);
  return serialiserEnveloppe({ ...enveloppe, type: TYPE_PAQUET_CHIFFRE } as typeof enveloppe);
}

/** Export: builds the package and hands it to the saving operation; answers the sentence to show. */
export async function exporterPaquetSync(
  phrase: string | null,
  ms = Date.now(),
  options: OptionsPaquet = {},
): Promise<{ ok: boolean; message: string }> {
  const paquet = await construirePaquet(ms, options);
  // As a blob: the browser downloads it as it is and the host takes it in pieces, where a Base64 copy of
  // the whole text would hold the page for as long as it takes to encode it, then decode it again.
  const texte = await texteFichierPaquet(paquet, phrase);
  const r = await enregistrerFichierBlob(
    nomFichierPaquet(ms),
    "application/json",
    new Blob([texte], { type: "application/json" }),
  );
  return r.ok
    ? {
        ok: true,
        message: `Paquet de synchronisation exporté (incluant ${paquet.tombstones.length} suppression(s)${
          paquet.pieces_jointes ? ` et ${paquet.pieces_jointes.length} pièce(s) jointe(s)` : ""
        }). ${r.message}`,
      }
    : { ok: false, message: r.message };
}

function idValide(id: unknown): boolean {
  return (typeof id === "string" && id !== "") || (typeof id === "number" && Number.isFinite(id));
}

/** What an import will apply, checked before anything is written. */
interface PaquetLu {
  tables: Map<string, Fiche[]>;
  tombstones: unknown[];
  structure?: Structure;
  /** The attachments as received, checked with their bytes before the import writes anything. */
  pieces?: unknown;
}

function analyser(texte: string): unknown {
  try {
    return JSON.parse(texte);
  } catch {
    throw new Error(MESSAGES_PAQUET.invalide);
  }
}

function estEnveloppePaquet(donnees: unknown): donnees is Record<string, unknown> {
  return estObjet(donnees) && donnees.type === TYPE_PAQUET_CHIFFRE && Array.isArray(donnees.donnees);
}

/** Whether the file holds an encrypted package, whose pass phrase must be asked before importing. */
export function estPaquetChiffre(texte: string): boolean {
  try {
    return estEnveloppePaquet(JSON.parse(texte));
  } catch {
    return false;
  }
}

/**
 * The package held by the file: decrypted first when it is encrypted. A wrong pass phrase fails the tag
 * check here, before the database is opened.
 */
async function contenuPaquet(texte: string, phrase?: string): Promise<unknown> {
  const donnees = analyser(texte);
  if (!estEnveloppePaquet(donnees)) return donnees;
  if (!phrase) throw new Error(MESSAGES_PAQUET.phraseRequise);
  try {
    return await dechiffrerSauvegarde(donnees, phrase);
  } catch {
    throw new Error(MESSAGES_PAQUET.phraseIncorrecte);
  }
}

/** The package's profile merged over the defaults; an image that is not an image's data is left out. */
function structureRecue(brute: Record<string, unknown>): Structure {
  const structure = fusionnerStructure(brute);
  for (const cle of ["logoDataUrl", "signatureDataUrl", "cachetDataUrl"] as const)
    if (structure[cle] !== undefined && !/^data:image\/[\w.+-]+;base64,/.test(structure[cle]))
      delete structure[cle];
  return structure;
}

export function lirePaquet(donnees: unknown): PaquetLu {
  // An encrypted backup or any other JSON must not read as a successful sync of nothing.
  if (!estObjet(donnees) || !("tables" in donnees || "tombstones" in donnees))
    throw new Error(MESSAGES_PAQUET.pasUnPaquet);
  const tables = new Map<string, Fiche[]>();
  const brutes = estObjet(donnees.tables) ? donnees.tables : {};
  for (const module of catalogue) {
    const liste = brutes[module.table];
    if (!Array.isArray(liste)) continue;
    if (liste.some((f) => !estObjet(f) || !idValide(f.id))) throw new Error(MESSAGES_PAQUET.invalide);
    // Every record checked against the catalogue before anything is written: one bad record refuses
    // the package, saying which.
    const r = validerFiches(module.table, liste, { exigerId: true });
    if (!r.ok) throw new Error(`${MESSAGES_PAQUET.invalide} ${r.erreur}`);
    tables.set(module.table, r.fiches as Fiche[]);
  }
  const tombstones = validerTombstones(Array.isArray(donnees.tombstones) ? donnees.tombstones : []);
  if (!tombstones.ok) throw new Error(`${MESSAGES_PAQUET.invalide} ${tombstones.erreur}`);
  return {
    tables,
    tombstones: tombstones.tombstones,
    ...(estObjet(donnees.structure) ? { structure: structureRecue(donnees.structure) } : {}),
    ...("pieces_jointes" in donnees ? { pieces: donnees.pieces_jointes } : {}),
  };
}

// Records put before the page gets a turn: a large package then never freezes the screen for long.

/**
 * Puts the records lot by lot, without waiting for each one; awaiting a lot keeps the transaction open.
 * A refused put aborts the transaction: the requests already made then fail too, and each of their
 * rejections is handled here.
 */
/**
 * Import, all or nothing: tombstones, added and replaced records go into the database in one transaction
 * with the journal, so a package that fails part-way leaves everything as it was.
 */
export async function importerPaquetSync(
  texte: string,
  utilisateur: string,
  phrase?: string,
): Promise<ResultatImportPaquet> {
  const paquet = lirePaquet(await contenuPaquet(texte, phrase));
  const pieces = await verifierPiecesRecues(paquet.pieces, MESSAGES_PAQUET.invalide);
  const acteur = utilisateur || "proprietaire";
  const stores = catalogue.map((m) => m.table);
  try {
    return await enUneTransaction([...stores, STORE_META, STORE_JOURNAL, ...STORES_PIECES], async (tx) => {
      // A record changed here after the other device deleted it survives that deletion.
      const supprimes = await appliquerTombstonesDans(tx, paquet.tombstones, acteur, {
        epargnerModifieesApres: true,
      });
      const tombes = await lireTombstonesDans(tx);
      const suppressions = await suppressionsConnuesDans(tx);
      const revenues = new Set<string>();
      const resultat: ResultatImportPaquet = {
        ajoutes: 0,
        remplaces: 0,
        supprimes,
        conflits: [],
        pieces: 0,
        ...(paquet.structure ? { structure: paquet.structure } : {}),
      };
      for (const [table, entrants] of paquet.tables) {
        const store = tx.objectStore(table);
        const fusion = fusionnerEnregistrements((await store.getAll()) as Fiche[], entrants, table);
        // No resurrection: a record deleted here comes back only if it was changed after the deletion,
        // however long ago the deletion left the list of 2000.
        const ajoutes: Fiche[] = [];
        for (const f of fusion.ajoutes) {
          const cle = `${table}|${f.id}`;
          if (suppressions.has(cle)) {
            if (!modifieeApres(f, suppressions.get(cle))) continue;
            revenues.add(cle);
            await oublierSuppressionDans(tx, table, String(f.id));
          }
          ajoutes.push(f);
        }
        await ecrireParLots(tx, table, [...ajoutes, ...fusion.remplaces]);
        resultat.ajoutes += ajoutes.length;
        resultat.remplaces += fusion.remplaces.length;
        resultat.conflits.push(...fusion.conflits);
      }
      // A record that came back is no longer deleted, as after a save.
      if (revenues.size > 0) {
        const restantes = tombes.filter((t) => !revenues.has(`${t.table}|${t.id}`));
        await ecrireTombstonesDans(tx, tombes, restantes);
      }
      resultat.pieces = await ecrirePiecesRecuesDans(tx, pieces, acteur);
      return resultat;
    });
  } catch {
    throw new Error(MESSAGES_PAQUET.invalide);
  }
}

/** A profile nobody has filled in yet: the default name, no signatory, no logo, signature or stamp. */
export function estStructureParDefaut(s: Structure): boolean {
  const nom = s.nomOrganisme.trim();
  return (
    (nom === "" || nom === STRUCTURE_DEFAUT.nomOrganisme) &&
    s.signataireNom.trim() === "" &&
    !s.logoDataUrl &&
    !s.signatureDataUrl &&
    !s.cachetDataUrl
  );
}

export type DecisionStructure = "rien" | "prendre" | "demander";

/**
 * What to do with a package's profile: nothing when it brings none (or only the defaults) or the same
 * one; taken when this device's own is still the default; otherwise the user is asked.
 */
export function decisionStructure(locale: Structure, entrante: Structure | undefined): DecisionStructure {
  if (!entrante || estStructureParDefaut(entrante)) return "rien";
  const trie = (s: Structure) => JSON.stringify(Object.entries(s).sort(([a], [b]) => a.localeCompare(b)));
  if (trie(fusionnerStructure(locale)) === trie(entrante)) return "rien";
  return estStructureParDefaut(locale) ? "prendre" : "demander";
}

export function messageStructureReprise(s: Structure): string {
  return `Profil de l'entreprise repris du paquet : ${s.nomOrganisme}.`;
}

export function messageImportPaquet(r: ResultatImportPaquet): string {
  const bilan =
    `Synchronisation : ${r.ajoutes} ajouté(s), ${r.remplaces} mis à jour, ${r.supprimes} supprimé(s), ` +
    `${r.conflits.length} conflit(s) à arbitrer.`;
  return r.pieces > 0 ? `${bilan} ${r.pieces} pièce(s) jointe(s) reçue(s).` : bilan;
}

/**
 * Settles a package conflict: the chosen side is stored above both versions, with a new operation id,
 * so the next package from this device carries it over to the other one.
 */
export async function resoudreConflitPaquet(
  conflit: ConflitSync,
  choix: ChoixConflit,
  { utilisateur }: ContexteResolution,
): Promise<string> {
  const module = moduleParTable(conflit.table);
  if (!module) throw new Error(`Module inconnu : « ${String(conflit.table)} ».`);
  const version = Math.max(versionDe(conflit.local), versionDe(conflit.distant)) + 1;
  const gardee: Fiche = {
    ...((choix === "local" ? conflit.local : conflit.distant) as Fiche),
    id: conflit.id,
    version_enregistrement: version,
    op_uuid: nouvelUuid(),
    modifie_le: new Date().toISOString(),
  };
  await enUneTransaction([module.table, STORE_JOURNAL], async (tx) => {
    await tx.objectStore(module.table).put(gardee);
    await journaliserDans(
      tx,
      utilisateur || "proprietaire",
      choix === "local" ? "CONFLIT_RESOLU_LOCAL" : "CONFLIT_RESOLU_DISTANT",
      `${module.table}:${conflit.id}`,
      `version=${version}`,
    );
  });
  const id10 = String(conflit.id).slice(0, 10);
  return choix === "local"
    ? `Conflit résolu sur ${id10} (version locale conservée).`
    : `Conflit résolu sur ${id10} (version distante appliquée).`;
}
