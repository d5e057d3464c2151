// The landlord's cockpit: the month on the dashboard, the 12-month cash chart, the net return per property.
import type { SectionTableauDeBord } from "../accueil";
import { SectionCeMois } from "./SectionCeMois";

export * from "./regles";
export { lireTablesLocales, sourceCockpit, type SourceCockpit } from "./source";
export { GraphiqueTresorerie, TITRE_GRAPHIQUE } from "./GraphiqueTresorerie";
export { SectionCeMois } from "./SectionCeMois";

export const sectionCockpit: SectionTableauDeBord = { id: "cockpit-ce-mois", Composant: SectionCeMois };
export { EcranRentabilite, type ProprietesEcranRentabilite } from "./EcranRentabilite";
export { extensionBienCockpit } from "./SectionFicheBien";
