// The dashboard drawn alone, outside the application (its own tests): the session is given as props.
import { autonome, type ProprietesAutonomes } from "../depot";
import { TableauDeBord, type ProprietesTableauDeBord } from "./TableauDeBord";

export type ProprietesTableauDeBordAutonome = ProprietesAutonomes<ProprietesTableauDeBord>;

export const TableauDeBordAutonome = autonome(TableauDeBord);
