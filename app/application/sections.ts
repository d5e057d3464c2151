// What the features of this build add around the generic screens: the dashboard's sections, in the order
// they appear under the indicator cards, and the module screens' extensions.
import { extensionBienCockpit, sectionCockpit } from "../cockpit";
import { enregistrerExtensionModule } from "../modules";
import type { SectionTableauDeBord } from "../accueil";

export const SECTIONS_TABLEAU_DE_BORD: readonly SectionTableauDeBord[] = [sectionCockpit];

enregistrerExtensionModule(extensionBienCockpit);
