// The dashboard sections of this build, in the order they appear under the indicator cards.
import { sectionCockpit } from "../cockpit";
import type { SectionTableauDeBord } from "./sectionsTableauDeBord";

export const SECTIONS_TABLEAU_DE_BORD: readonly SectionTableauDeBord[] = [sectionCockpit];
