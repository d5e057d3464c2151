// The shape of a screen's entry in the screen map (drawn from the registry in ecrans.tsx). The frame reads
// the title and the three bar flags; the rest documents the navigation.
/** `Cle`: the registry's screen keys. */
export interface EntreeCarteEcran<Cle extends string = string> {
  ecran: Cle;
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

export function secondaire<Cle extends string>(
  ecran: Cle,
  titreDefaut: string,
  pointsEntree: string[],
  destinationsSortie: string[] = ["precedent", "accueil"],
  comportementRetour = SECONDAIRE_RETOUR,
): EntreeCarteEcran<Cle> {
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

/** The dashboard: the root, with the bottom bar and no Back. */
export function racine(): EntreeCarteEcran<"accueil"> {
  return {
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
  };
}
