// Extension points of the generic module screen. A feature that belongs to one module (the rent cycle,
// a property's figures) registers what it adds here instead of growing the screen: list actions, row
// actions, sheet actions and documents, sheet sections, search text and reference suggestions. The
// screen lends it its data, the one save path and its message bar through a `ContexteModule`.
import type { ReactNode } from "react";
import type { DefinitionModule, DemandeJournal, Fiche, ValeursFiche } from "../core";
import type { EnteteFiche } from "../documents";
import type { StructureHebergee } from "../ui/contrats";
import type { Permissions } from "../comptes/roles";
import type { ResultatEnregistrement, ResultatLot } from "../depot";

export type TypeInfo = "info" | "succes" | "erreur";

/** What the module screen lends to an extension. */
export interface ContexteModule {
  config: DefinitionModule;
  /** The signed-in account's `identifiant`. */
  utilisateur: string;
  droits: Permissions;
  devise: string;
  structure: StructureHebergee;
  modeFormation: boolean;
  /** True in a collaborator's browser outside training mode: writes go to the main device. */
  collaborateur: boolean;
  /** Every loaded record of the module, newest first. */
  fiches: readonly Fiche[];
  /** The list as shown: after search and status filter, in the displayed order. */
  visibles: readonly Fiche[];
  /** Records of the stores that the module's reference fields point to, and of those its extensions link. */
  references: Readonly<Record<string, Fiche[]>>;
  /** Reads a store the way the screen does (training records in training mode, a collaborator's copy). */
  lireTable(table: string): Promise<Fiche[]>;
  /** The one save path (journal, training mode, collaborator hook). */
  enregistrer(table: string, valeurs: ValeursFiche, versionBase?: number): Promise<ResultatEnregistrement>;
  /**
   * Many records of one store through the same path: on this device all in one transaction, with the
   * extra journal entries; to the main device one by one. Absent where only single saves are offered.
   */
  enregistrerLot?(
    table: string,
    lignes: readonly ValeursFiche[],
    journal?: readonly DemandeJournal[],
  ): Promise<ResultatLot>;
  /** Shows one sentence in the screen's message bar. */
  informer(texte: string, type?: TypeInfo): void;
  /** After a write: reloads the list (and the open sheet) and tells the application that data changed. */
  apresModification(): Promise<void>;
}

/** A panel (usually a dialog) that an action opens; the screen draws it until `fermer` is called. */
export type RenduPanneau = (fermer: () => void) => ReactNode;

/** What an action may hand back: nothing, or a panel to show. */
export type IssueAction = void | RenduPanneau;

/** A tool of the list (beside "CSV", "Aperçu"…). */
export interface ActionListe {
  id: string;
  libelle: string;
  icone?: string;
  /** Absent means always shown. */
  visible?(ctx: ContexteModule): boolean;
  executer(ctx: ContexteModule): IssueAction | Promise<IssueAction>;
}

/** An action on one record: in its row actions, or on its sheet. */
export interface ActionFiche {
  id: string;
  /** The button's text; may depend on the record ("Quittance de loyer" or "Reçu de paiement partiel"). */
  libelle: string | ((fiche: Fiche) => string);
  icone?: string;
  /** Absent means always shown. */
  visible?(fiche: Fiche, ctx: ContexteModule): boolean;
  /** A row action that also shows as a button on the row, not only in its "⋯" sheet. */
  surLaLigne?: boolean;
  executer(fiche: Fiche, ctx: ContexteModule): IssueAction | Promise<IssueAction>;
}

/** A block drawn on a record's sheet, under its fields. */
export interface SectionFiche {
  id: string;
  rendre(fiche: Fiche, ctx: ContexteModule): ReactNode;
}

export interface ExtensionModule {
  /** Unique; registering the same id again replaces the earlier one. */
  id: string;
  /** The module `id` it applies to ("module2"). */
  module: string;
  /** List tools. */
  actionsListe?: ActionListe[];
  /** Row actions, in the row's action sheet. */
  actionsLigne?: ActionFiche[];
  /** Sheet actions, beside "Modifier". */
  actionsFiche?: ActionFiche[];
  /** Documents of one record, on its sheet after the generic ones and in its row actions. */
  documentsFiche?: ActionFiche[];
  /** Sections of the record sheet, under the fields. */
  sectionsFiche?: SectionFiche[];
  /** Extra searchable text of a record (a referenced record's name, amounts as they are written). */
  texteRecherche?(fiche: Fiche, references: Readonly<Record<string, Fiche[]>>): string;
  /**
   * How a record of this module reads among the suggestions of a reference field that points to it; the
   * value put into the field stays its display key.
   */
  libelleSuggestion?(fiche: Fiche): string;
  /** Title (and mention) of a record's sheet document when the central object alone would mislead. */
  enteteFiche?(fiche: ValeursFiche): EnteteFiche;
  /** Stores whose records `deriver` reads (loaded beside the module's own, in `references`). */
  tablesLiees?: string[];
  /**
   * The records as the list, indicators, sheet and documents show them, worked out from the stored ones
   * and the linked stores (a receipt's amount received from its dated payments). Editing starts from the
   * stored record, never from what was worked out.
   */
  deriver?(fiches: Fiche[], references: Readonly<Record<string, Fiche[]>>): Fiche[];
  /**
   * What the record form refuses because of the linked stores, by field key, beside the module's own checks:
   * `stockee` is the record as stored when it is edited (absent for a new one).
   */
  controlesFormulaire?(
    valeurs: ValeursFiche,
    stockee: Fiche | undefined,
    references: Readonly<Record<string, Fiche[]>>,
  ): Record<string, string>;
}

/** On a worked-out record: the stored record it was worked out from. */
const FICHE_STOCKEE = Symbol("fiche stockée");

/** The stored record behind a shown one (itself when nothing was worked out). */
export function ficheStockee<T extends object>(fiche: T): T {
  return ((fiche as Record<symbol, unknown>)[FICHE_STOCKEE] as T | undefined) ?? fiche;
}

/** Stores the module's extensions link, beyond its reference fields. */
export function tablesLieesDuModule(moduleId: string): string[] {
  return [...new Set(extensionsDuModule(moduleId).flatMap((e) => e.tablesLiees ?? []))];
}

/** The records as shown: every extension's derivation in turn, each result remembering its stored record. */
export function deriverFiches(
  moduleId: string,
  fiches: Fiche[],
  references: Readonly<Record<string, Fiche[]>>,
): Fiche[] {
  const derivations = extensionsDuModule(moduleId).filter((e) => e.deriver);
  if (!derivations.length) return fiches;
  let shown = fiches;
  for (const e of derivations) shown = e.deriver?.(shown, references) ?? shown;
  return shown.map((f, i) => {
    const stockee = ficheStockee(fiches[i] ?? f);
    if (f === stockee) return f;
    Object.defineProperty(f, FICHE_STOCKEE, { value: stockee, enumerable: false });
    return f;
  });
}

const registre = new Map<string, ExtensionModule>();

/** Registers an extension; the returned function removes it again (tests). */
export function enregistrerExtensionModule(extension: ExtensionModule): () => void {
  registre.set(extension.id, extension);
  return () => {
    if (registre.get(extension.id) === extension) registre.delete(extension.id);
  };
}

/** The extensions of one module, in registration order. */
export function extensionsDuModule(moduleId: string): ExtensionModule[] {
  return [...registre.values()].filter((e) => e.module === moduleId);
}

export function libelleAction(action: ActionFiche, fiche: Fiche): string {
  return typeof action.libelle === "function" ? action.libelle(fiche) : action.libelle;
}

/** Extra search text of a module's records from all its extensions; undefined when none adds any. */
export function complementRecherche(
  moduleId: string,
  references: Readonly<Record<string, Fiche[]>>,
): ((fiche: Fiche) => string) | undefined {
  const fournisseurs = extensionsDuModule(moduleId).filter((e) => e.texteRecherche);
  if (!fournisseurs.length) return undefined;
  return (fiche) => fournisseurs.map((e) => e.texteRecherche?.(fiche, references) ?? "").join(" ");
}

/** The suggestion label of a referenced record, or undefined when no extension of its module gives one. */
export function libelleSuggestionPour(moduleId: string, fiche: Fiche): string | undefined {
  for (const e of extensionsDuModule(moduleId)) {
    const libelle = e.libelleSuggestion?.(fiche);
    if (libelle) return libelle;
  }
  return undefined;
}

/** Every extension's form checks of a module's record, the first message of a field kept. */
export function controlesExtensions(
  moduleId: string,
  valeurs: ValeursFiche,
  stockee: Fiche | undefined,
  references: Readonly<Record<string, Fiche[]>>,
): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const e of extensionsDuModule(moduleId))
    for (const [cle, message] of Object.entries(e.controlesFormulaire?.(valeurs, stockee, references) ?? {}))
      erreurs[cle] ??= message;
  return erreurs;
}

/** A record sheet's own title from the first extension of its module that gives one. */
export function enteteFichePour(moduleId: string, fiche: ValeursFiche): EnteteFiche | undefined {
  for (const e of extensionsDuModule(moduleId)) {
    const entete = e.enteteFiche?.(fiche);
    if (entete) return entete;
  }
  return undefined;
}
