// The data access handed to every screen below the application: the owner's store unless the application
// says otherwise (a collaborator's browser).
import { createContext, useContext } from "react";
import { depotProprietaire, type Depot } from "./depot";

const ContexteDepot = createContext<Depot>(depotProprietaire);

export const FournisseurDepot = ContexteDepot.Provider;

export function useDepot(): Depot {
  return useContext(ContexteDepot);
}
