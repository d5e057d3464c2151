// The screen map. The shell reads the title and the three bar flags; the rest documents the navigation.
import type { CleEcran } from "./ecrans";

export interface EntreeCarteEcran {
  ecran: CleEcran;
  titreDefaut: string;
  role: "racine" | "module_principal" | "secondaire";
  estSecondaire: boolean;
  pointsEntree: string[];
  destinationsSortie: string[];
  barresRequises: string[];
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
  protectionSaisie: boolean;
  comportementRetour: string;
  comportementFermer: string;
}

const SECONDAIRE_RETOUR = "Dépile l'historique réel";
const SECONDAIRE_FERMER = "Revient à l'écran précédent";

function secondaire(
  ecran: CleEcran,
  titreDefaut: string,
  pointsEntree: string[],
  destinationsSortie: string[] = ["precedent", "accueil"],
  comportementRetour = SECONDAIRE_RETOUR,
): EntreeCarteEcran {
  return {
    ecran,
    titreDefaut,
    role: "secondaire",
    estSecondaire: true,
    pointsEntree,
    destinationsSortie,
    barresRequises: ["superieure", "contextuelle"],
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
    protectionSaisie: false,
    comportementRetour,
    comportementFermer: SECONDAIRE_FERMER,
  };
}

export const CARTE_ECRANS: Record<CleEcran, EntreeCarteEcran> = {
  accueil: {
    ecran: "accueil",
    titreDefaut: "Tableau de bord",
    role: "racine",
    estSecondaire: false,
    pointsEntree: ["demarrage", "menu_modules", "menu_plus", "bouton_accueil"],
    destinationsSortie: ["module", "parametres", "equipe", "journal", "formation", "aide", "apropos"],
    barresRequises: ["superieure", "inferieure"],
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: false,
    protectionSaisie: false,
    comportementRetour: "Aucun bouton Retour fictif à la racine",
    comportementFermer: "N/A (racine)",
  },
  module: {
    ecran: "module",
    titreDefaut: "Module métier",
    role: "module_principal",
    estSecondaire: false,
    pointsEntree: ["barre_inferieure", "menu_modules", "menu_plus", "accueil"],
    destinationsSortie: ["formulaire", "fiche", "apercu_pdf", "accueil", "precedent"],
    barresRequises: ["superieure", "inferieure"],
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: true,
    protectionSaisie: true,
    comportementRetour:
      "Dépile l'historique réel ou ferme la sous-vue (formulaire/fiche/PDF) avec conservation du contexte",
    comportementFermer: "Ferme la sous-vue active sans perte silencieuse",
  },
  parametres: secondaire(
    "parametres",
    "Paramètres",
    ["menu_modules", "menu_plus", "barre_superieure"],
    undefined,
    "Dépile l'historique réel sans perte de contexte",
  ),
  equipe: secondaire("equipe", "Équipe & Wi-Fi local", ["menu_modules", "menu_plus"]),
  journal: secondaire("journal", "Journal d'audit SHA-256", ["menu_modules", "menu_plus"]),
  formation: secondaire(
    "formation",
    "Formation hors ligne",
    ["menu_modules", "menu_plus", "module"],
    ["precedent", "accueil", "apercu_pdf"],
  ),
  aide: secondaire("aide", "Aide interactive", ["menu_modules", "menu_plus", "accueil"]),
  apropos: secondaire("apropos", "À propos", ["menu_modules", "menu_plus"]),
  rentabilite: secondaire("rentabilite", "Rentabilité par bien", [
    "barre_laterale",
    "menu_modules",
    "menu_plus",
  ]),
};
