// What the Équipe screen reads of the records: the properties that can be given to a collaborator and the
// cash each one holds.
import { useCallback, useEffect, useState } from "react";
import { especesDetenues, type EspecesCollaborateur } from "../baux";
import { TABLE_BIENS, TABLE_TRESORERIE, texte } from "../core";
import type { Depot } from "../depot";
import type { BienChoisi } from "./DialoguePerimetre";

export function useDonneesEquipe(depot: Depot) {
  const [biens, setBiens] = useState<BienChoisi[]>([]);
  const [especes, setEspeces] = useState<EspecesCollaborateur[]>([]);
  const recharger = useCallback(async () => {
    const [fichesBiens, mouvements] = await Promise.all([
      depot.lire(TABLE_BIENS),
      depot.lire(TABLE_TRESORERIE),
    ]);
    const parCode = new Map<string, BienChoisi>();
    for (const f of fichesBiens) {
      const code = texte(f.code_bien);
      if (code && !parCode.has(code)) parCode.set(code, { code, nom: texte(f.designation_bien) });
    }
    setBiens([...parCode.values()].sort((a, b) => a.code.localeCompare(b.code, "fr")));
    setEspeces(especesDetenues(mouvements));
  }, [depot]);
  useEffect(() => {
    void recharger();
  }, [recharger]);
  // A collaborator's payment applied by the exchange changes the cash he holds while the screen is open.
  useEffect(() => depot.ecouter(() => void recharger()), [depot, recharger]);
  return { biens, especes, recharger };
}
