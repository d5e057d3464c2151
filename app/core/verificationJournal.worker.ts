// The worker that checks the journal's chain away from the page (see verifierJournalEnArrierePlan).
import { servirVerification, type PorteeVerification } from "./journal";

servirVerification(self as unknown as PorteeVerification);
