// CSV export and import of a module's records: UTF-8 with BOM, ";" separator, CR LF, RFC 4180 quoting,
// decimal comma.
// Text cells that a spreadsheet would run as a formula are written behind one apostrophe; the import
// removes it again, so an export re-imports exactly.
import {
  dateDuJour,
  enregistrerFichesLot,
  validerFiche,
  type DefinitionModule,
  type ValeursFiche,
} from "../core";
import { enregistrerFichier, texteVersBase64, type Resultat } from "./partage";

const DEBUT_FORMULE = /^'*[=+\-@\t\r]/;
const APOSTROPHE_AJOUTEE = /^'+[=+\-@\t\r]/;
const TYPES_NOMBRE = new Set(["entier", "decimal", "montant"]);

export const MESSAGES_CSV = {
  lecteur: "Rôle Lecteur : import CSV refusé.",
  vide: "Le fichier CSV ne contient aucune donnée à importer.",
  illisible: "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.",
};

function texteCellule(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return "";
  // French spreadsheets read a comma as the decimal mark; whole numbers (amounts) stay bare digits.
  if (typeof valeur === "number") return Number.isFinite(valeur) ? String(valeur).replace(".", ",") : "";
  const texte = String(valeur);
  return DEBUT_FORMULE.test(texte) ? `'${texte}` : texte;
}

/** The cell as written: quoted when it holds ";", a double quote or a line end, bare otherwise. */
export function celluleCsv(valeur: unknown): string {
  const texte = texteCellule(valeur);
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

export function nomFichierCsv(moduleId: string, date: string = dateDuJour()): string {
  return `${moduleId}-${date.replace(/\//g, "-")}.csv`;
}

/** Any table as the file this application writes: BOM, header, ";" cells, CR LF between records. */
export function contenuCsvTableau(
  entetes: readonly unknown[],
  lignes: readonly (readonly unknown[])[],
): string {
  return `\uFEFF${[entetes, ...lignes].map((l) => l.map(celluleCsv).join(";")).join("\r\n")}`;
}

export function contenuCsv(module: DefinitionModule, fiches: readonly ValeursFiche[]): string {
  return contenuCsvTableau(
    module.champs.map((c) => c.libelle),
    fiches.map((f) => module.champs.map((c) => f[c.cle])),
  );
}

/** Writes the records shown in the list; nothing at all for an empty list (the button is disabled then). */
export async function exporterCsv(
  module: DefinitionModule,
  fiches: readonly ValeursFiche[],
): Promise<Resultat | undefined> {
  if (fiches.length === 0) return undefined;
  const base64 = texteVersBase64(contenuCsv(module, fiches));
  const r = await enregistrerFichier(nomFichierCsv(module.id), "text/csv;charset=utf-8", base64, false);
  if (!r.ok) return { ok: false, message: r.message };
  return { ok: true, message: `${fiches.length} ligne(s) CSV exportée(s). ${r.message}` };
}

// A double quote opens a quoted part only at the start of a cell (after its leading spaces), as
// spreadsheets and Python's csv read it: a stray quote inside a bare cell is an ordinary character.
function debutDeCellule(cellule: string): boolean {
  return cellule.trim() === "";
}

/** Cells of one line; doubled quotes inside a quoted part stand for one. */
export function lireLigneCsv(ligne: string, separateur: string): string[] {
  const cellules: string[] = [];
  let cellule = "";
  let guillemets = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (guillemets) {
      if (c === '"' && ligne[i + 1] === '"') {
        cellule += '"';
        i++;
      } else if (c === '"') guillemets = false;
      else cellule += c;
    } else if (c === '"' && debutDeCellule(cellule)) {
      cellule = "";
      guillemets = true;
    } else if (c === separateur) {
      cellules.push(cellule.trim());
      cellule = "";
    } else cellule += c;
  }
  cellules.push(cellule.trim());
  return cellules;
}

/** Splits at LF or CR LF, except inside a quoted part, so a value holding a line end comes back whole. */
export function decouperLignesCsv(texte: string, separateur: string): string[] {
  const lignes: string[] = [];
  let debut = 0;
  let guillemets = false;
  // Whether the current cell holds only spaces so far: a quote there opens a quoted part.
  let celluleVide = true;
  for (let i = 0; i < texte.length; i++) {
    const c = texte[i];
    if (guillemets) {
      if (c === '"' && texte[i + 1] === '"') i++;
      else if (c === '"') guillemets = false;
    } else if (c === '"' && celluleVide) {
      guillemets = true;
      celluleVide = false;
    } else if (c === "\n") {
      lignes.push(texte.slice(debut, i > debut && texte[i - 1] === "\r" ? i - 1 : i));
      debut = i + 1;
      celluleVide = true;
    } else if (c === separateur) celluleVide = true;
    else if (c !== " " && c !== "\t" && c !== "\r") celluleVide = false;
  }
  lignes.push(texte.slice(debut));
  return lignes;
}

/** ";" when the header line holds one, else ",". */
export function separateurCsv(texte: string): string {
  const fin = texte.indexOf("\n");
  return (fin < 0 ? texte : texte.slice(0, fin)).includes(";") ? ";" : ",";
}

const sansApostrophe = (cellule: string) => (APOSTROPHE_AJOUTEE.test(cellule) ? cellule.slice(1) : cellule);

export function lireNombreCsv(cellule: string): number {
  const n = Number(cellule.replace(/\s+/g, "").replace(",", "."));
  return cellule.trim() !== "" && Number.isFinite(n) ? n : 0;
}

export interface OptionsImport {
  peutEcrire: boolean;
  /** Identifier written in the journal on the main device. */
  utilisateur?: string;
  /** The module's save path; the default is the main device's record store. Answers false when refused. */
  enregistrer?: (valeurs: ValeursFiche) => Promise<boolean | unknown>;
  /**
   * Saves many lines at once, all or none (this device's store). Used instead of `enregistrer` when given;
   * without either, lines go to the main device's record store in batches.
   */
  enregistrerLot?: (lignes: ValeursFiche[]) => Promise<{ ok: true } | { ok: false; message: string }>;
}

/** Lines per batch of an import: each batch is one transaction; a failure stops the import there. */
export const LIGNES_PAR_LOT = 1000;

export interface ResultatImport extends Resultat {
  importees: number;
}

/** Builds the records of a CSV text, in file order; throws on a file that matches no field of the module. */
export function fichesDepuisCsv(module: DefinitionModule, texte: string): ValeursFiche[] | undefined {
  const sansBom = texte.replace(/^\uFEFF/, "");
  const separateur = separateurCsv(sansBom.trimStart());
  const lignes = decouperLignesCsv(sansBom, separateur).filter((l) => l.trim() !== "");
  if (lignes.length < 2) return undefined;
  const champs = lireLigneCsv(lignes[0], separateur).map((entete) => {
    const e = entete.toLowerCase();
    return module.champs.find((c) => c.cle.toLowerCase() === e || c.libelle.toLowerCase() === e);
  });
  // A file none of whose columns is a field of this module is the wrong file, not records to create.
  if (!champs.some(Boolean)) throw new Error("aucune colonne reconnue");
  return lignes.slice(1).map((ligne) => {
    const cellules = lireLigneCsv(ligne, separateur);
    const valeurs: ValeursFiche = { est_exemple: false };
    champs.forEach((champ, j) => {
      if (!champ || j >= cellules.length) return;
      const cellule = sansApostrophe(cellules[j]);
      valeurs[champ.cle] = TYPES_NOMBRE.has(champ.type) ? lireNombreCsv(cellule) : cellule;
    });
    for (const champ of module.champs) {
      if (champ.type === "calcule" && champ.calcule) valeurs[champ.cle] = champ.calcule(valeurs);
      else if (champ.auto && (valeurs[champ.cle] === undefined || valeurs[champ.cle] === "")) {
        valeurs[champ.cle] = champ.auto();
      }
    }
    return valeurs;
  });
}

async function lireOctets(fichier: Blob): Promise<ArrayBuffer> {
  if (typeof fichier.arrayBuffer === "function") return fichier.arrayBuffer();
  // Older web views: the file reader gives the same bytes.
  return new Promise((ok, echec) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(lecteur.result as ArrayBuffer);
    lecteur.onerror = () => echec(lecteur.error);
    lecteur.readAsArrayBuffer(fichier);
  });
}

async function lireTexte(fichier: Blob): Promise<string> {
  return new TextDecoder("utf-8").decode(await lireOctets(fichier));
}

/**
 * Creates one record per data line. A refused save is skipped; the count says how many were created, even
 * when an error stops the import part-way.
 */
export async function importerCsv(
  module: DefinitionModule,
  fichier: Blob,
  options: OptionsImport,
): Promise<ResultatImport> {
  if (!options.peutEcrire) return { ok: false, importees: 0, message: MESSAGES_CSV.lecteur };
  const enregistrerLot =
    options.enregistrerLot ??
    (options.enregistrer
      ? undefined
      : async (lignes: ValeursFiche[]) => {
          try {
            await enregistrerFichesLot(module.table, lignes, options.utilisateur ?? "proprietaire");
            return { ok: true as const };
          } catch (e) {
            return { ok: false as const, message: e instanceof Error ? e.message : String(e) };
          }
        });
  const enregistrer = options.enregistrer ?? (async () => false);
  let importees = 0;
  const refusees: string[] = [];
  try {
    const fiches = fichesDepuisCsv(module, await lireTexte(fichier));
    if (!fiches) return { ok: false, importees: 0, message: MESSAGES_CSV.vide };
    const valides: ValeursFiche[] = [];
    for (const [i, brutes] of fiches.entries()) {
      // Checked against the catalogue like every other door; a refused line is named, the others go on.
      const controle = validerFiche(module.table, brutes);
      if (!controle.ok) {
        refusees.push(`ligne ${i + 2} : ${controle.erreur}`);
        continue;
      }
      if (enregistrerLot) {
        valides.push(controle.fiche);
        continue;
      }
      try {
        if ((await enregistrer(controle.fiche)) !== false) importees++;
      } catch {
        // a refused save skips its line
      }
    }
    for (let i = 0; enregistrerLot && i < valides.length; i += LIGNES_PAR_LOT) {
      const lot = valides.slice(i, i + LIGNES_PAR_LOT);
      const r = await enregistrerLot(lot);
      if (!r.ok) {
        const deja = importees ? ` ${importees} ligne(s) importée(s) avant l'erreur.` : "";
        return { ok: false, importees, message: `Import interrompu : ${r.message}${deja}` };
      }
      importees += lot.length;
    }
  } catch {
    const deja = importees ? ` ${importees} ligne(s) importée(s) avant l'erreur.` : "";
    return { ok: false, importees, message: `${MESSAGES_CSV.illisible}${deja}` };
  }
  const message = `${importees} ligne(s) importée(s) depuis le fichier CSV.`;
  if (refusees.length === 0) return { ok: true, importees, message };
  return {
    ok: importees > 0,
    importees,
    message: `${message} ${refusees.length} ligne(s) refusée(s), dont la ${refusees[0]}`,
  };
}
