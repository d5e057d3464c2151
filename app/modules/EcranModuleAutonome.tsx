// The module screen drawn alone, outside the application (its own tests): the session is given as props,
// with a collaborator's tables and sender when it stands for a collaborator's browser.
import { useMemo } from "react";
import { compteDeSession, SessionDonnee, type EnvoiChangement, type TablesInstantane } from "../depot";
import { EcranModule, type ProprietesModule } from "./EcranModule";

export interface ProprietesModuleAutonome extends ProprietesModule {
  /** The signed-in account's `identifiant`. */
  utilisateur: string;
  role: string;
  /** Collaborator mode only: the collaborator's copy of the tables, read instead of the database. */
  tablesExternes?: TablesInstantane;
  /** Collaborator mode only: sends a change to the main device. */
  onMutationExterne?: EnvoiChangement;
}

export function EcranModuleAutonome(p: ProprietesModuleAutonome) {
  const { utilisateur, role, tablesExternes, onMutationExterne, ...ecran } = p;
  const compte = useMemo(() => compteDeSession(utilisateur, role), [utilisateur, role]);
  return (
    <SessionDonnee compte={compte} tablesExternes={tablesExternes} onMutationExterne={onMutationExterne}>
      <EcranModule {...ecran} />
    </SessionDonnee>
  );
}
