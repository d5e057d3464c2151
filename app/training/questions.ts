// The five evaluation questions of a module, generated from its definition so they follow the catalogue.
import { catalogue, type DefinitionModule } from "../core";

export const QUESTIONS_PAR_MODULE = 5;
export const POINTS_PAR_BONNE_REPONSE = 4;
export const SEUIL_REUSSITE = 14;
export const MODULES_DIPLOME = catalogue.length;

export interface Question {
  id: string;
  texte: string;
  /** Three options, shown in this order. */
  options: [string, string, string];
  /** Index of the correct option. */
  correcte: number;
}

/** Name of the module's first catalogue document, if it has one. */
export function nomPremierDocument(module: DefinitionModule): string | undefined {
  return module.documents[0]?.nom;
}

/** Labels of the required fields, in form order. */
export function libellesObligatoires(module: DefinitionModule): string[] {
  return module.champs.filter((c) => c.obligatoire).map((c) => c.libelle);
}

export function questionsModule(module: DefinitionModule): Question[] {
  const champ = module.champs.find((c) => c.obligatoire) ?? module.champs[0];
  return [
    {
      id: "q1",
      texte: `Quel objet métier principal gère le module « ${module.nom} » ?`,
      options: [module.objetCentral, "Un compte cloud distant", "Un réglage d'imprimante système"],
      correcte: 0,
    },
    {
      id: "q2",
      texte: `Lequel de ces champs appartient au formulaire du module « ${module.nom} » ?`,
      options: ["Clé API distante", champ?.libelle ?? "Référence", "Mot de passe serveur"],
      correcte: 1,
    },
    {
      id: "q3",
      texte: "Quel document officiel ce module permet-il d'éditer ?",
      options: [
        "Aucun document",
        nomPremierDocument(module) ?? `Document ${module.nom} A4`,
        "Une page web externe",
      ],
      correcte: 1,
    },
    {
      id: "q4",
      texte: "Où sont enregistrées vos données saisies en mode formation ?",
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        "Sur un serveur externe sur Internet",
      ],
      correcte: 0,
    },
    {
      id: "q5",
      texte: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        "Attendre une connexion Internet obligatoire",
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        "Supprimer la base locale avant chaque saisie",
      ],
      correcte: 1,
    },
  ];
}
