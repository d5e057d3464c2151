// The dashboard drawn alone, outside the application (its own tests): the session is given as props.
import { SessionDonnee, type TablesInstantane } from "../depot";
import type { Compte } from "../comptes/compte";
import { TableauDeBord, type ProprietesTableauDeBord } from "./TableauDeBord";

export interface ProprietesTableauDeBordAutonome extends ProprietesTableauDeBord {
  compte: Compte;
  modeCollaborateur: boolean;
  /** Collaborator mode: whether the last exchange with the main device succeeded. */
  enLigne?: boolean;
  /** Collaborator mode only: the snapshot tables the sections read. */
  tablesExternes?: TablesInstantane;
}

export function TableauDeBordAutonome(p: ProprietesTableauDeBordAutonome) {
  const { compte, modeCollaborateur, enLigne, tablesExternes, ...tableau } = p;
  return (
    <SessionDonnee
      compte={compte}
      modeCollaborateur={modeCollaborateur}
      enLigne={enLigne}
      tablesExternes={tablesExternes}
    >
      <TableauDeBord {...tableau} />
    </SessionDonnee>
  );
}
