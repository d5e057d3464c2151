// The module screen drawn alone, outside the application (its own tests): the session is given as props,
// with a collaborator's tables and sender when it stands for a collaborator's browser.
import { useMemo } from "react";
import { autonome, compteDeSession, type ProprietesAutonomes } from "../depot";
import { EcranModule, type ProprietesModule } from "./EcranModule";

export type ProprietesModuleAutonome = Omit<ProprietesAutonomes<ProprietesModule>, "compte"> & {
  /** The signed-in account's `identifiant`. */
  utilisateur: string;
  role: string;
};

const EcranModuleSeul = autonome(EcranModule);

export function EcranModuleAutonome({ utilisateur, role, ...ecran }: ProprietesModuleAutonome) {
  const compte = useMemo(() => compteDeSession(utilisateur, role), [utilisateur, role]);
  return <EcranModuleSeul compte={compte} {...ecran} />;
}
