// The root screen: the dashboard, and the sections that other features add under its indicator cards.
export { TableauDeBord, type ProprietesTableauDeBord } from "./TableauDeBord";
export type { ContexteSectionTableauDeBord, SectionTableauDeBord, TablesLues } from "./sectionsTableauDeBord";
