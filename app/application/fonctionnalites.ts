// The one place where the features of this build plug into the generic screens: the module screens'
// extensions (rent cycle, leases, cockpit), the conflict resolvers and the dashboard's sections, in the order they appear under its
// indicator cards.
import type { SectionTableauDeBord } from "../accueil";
import { installerBaux, sectionRelances } from "../baux";
import { extensionBienCockpit, sectionCockpit } from "../cockpit";
import { installerLoyers } from "../loyers";
import { creerSourceWifi, declarerSourceCollaborateur, installerPieces } from "../pieces";
import { lireJetonStocke } from "../team";
import { resoudreConflitPaquet } from "../protection";
import { enregistrerResolveur } from "../depot/conflits";
import { enregistrerExtensionModule } from "../modules";

export const SECTIONS_TABLEAU_DE_BORD: readonly SectionTableauDeBord[] = [sectionRelances, sectionCockpit];

let installees = false;

/** Registers the module screens' extensions and the conflict resolvers, once, before the first screen draws. */
export function installerFonctionnalites(): void {
  if (installees) return;
  installees = true;
  // On the main device every conflict comes from a package; the collaborator client declares its own.
  enregistrerResolveur("paquet", resoudreConflitPaquet);
  enregistrerExtensionModule(extensionBienCockpit);
  installerLoyers();
  // After the rent cycle: the leases add the month's preparation, payments and reminders to the rentals.
  installerBaux();
  // Last: attachments close every sheet, under what the module's own features add.
  installerPieces();
  // In a collaborator's browser the sheets reach the main device's attachments with the session's token.
  declarerSourceCollaborateur(creerSourceWifi(lireJetonStocke));
}
