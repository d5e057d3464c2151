// Topics of the offline help: a fixed getting-started topic, then one per module generated from the
// catalogue, so the help follows any change of a module's fields or documents.
import type { DefinitionModule } from "../core";
import { libellesObligatoires, nomPremierDocument } from "./questions";

export const ID_PRISE_EN_MAIN = "prise-en-main";

export interface SujetModule {
  moduleId: string;
  titre: string;
  objet: string;
  document: string;
  /** Labels named by the second step. */
  champs: string[];
}

/** What a module's help topic says: its required fields, else its first four fields. */
export function sujetModule(module: DefinitionModule): SujetModule {
  const obligatoires = libellesObligatoires(module);
  return {
    moduleId: module.id,
    titre: `Module : ${module.nom}`,
    objet: module.objetCentral,
    document: nomPremierDocument(module) ?? "Document A4",
    champs: obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4).map((c) => c.libelle),
  };
}

export const etapeChamps = (s: SujetModule) => `Renseignez les champs obligatoires : ${s.champs.join(", ")}.`;
