// Deleting records from the module screen: the role's check, the confirmation dialog, then the data access
// (this device's store, or the main device for a collaborator, which may refuse).
import { useState } from "react";
import type { DefinitionModule } from "../core";
import type { Permissions } from "../comptes/roles";
import type { Depot } from "../depot";
import { Dialogue, Icone } from "../ui";
import type { TypeInfo } from "./extensions";

interface DemandeSuppression {
  ids: string[];
  libelle: string;
}

export interface OptionsSuppression {
  config: DefinitionModule;
  depot: Depot;
  utilisateur: string;
  droits: Permissions;
  informer: (texte: string, type?: TypeInfo) => void;
  /** Reads the list again. */
  charger: () => Promise<unknown>;
  /** The records are gone: the screen forgets them (selection, open sheet) before the list is read again. */
  apresSuppression: (ids: string[]) => void;
  onDonneesModifiees: () => void;
}

export function useSuppression(o: OptionsSuppression) {
  const [demande, setDemande] = useState<DemandeSuppression | null>(null);

  /** Asks for confirmation, or says the role does not allow it. */
  function demander(ids: string[], libelle: string) {
    if (!o.droits.peutSupprimer) {
      o.informer("Votre rôle ne permet pas la suppression d'enregistrements.", "erreur");
      return;
    }
    setDemande({ ids, libelle });
  }

  async function confirmer() {
    if (!demande) return;
    const { ids } = demande;
    const r = await o.depot.supprimer(o.config.table, ids, o.utilisateur);
    setDemande(null);
    if (!r.ok) {
      o.informer(r.message, "erreur");
      // A refusal from the main device may follow a change made there: show its records.
      if (o.depot.mode === "collaborateur") await o.charger();
      return;
    }
    o.apresSuppression(ids);
    await o.charger();
    o.onDonneesModifiees();
    o.informer(`${ids.length} élément(s) supprimé(s) définitivement.`, "succes");
  }

  const dialogue = demande ? (
    <Dialogue
      titre="Confirmer la suppression"
      onFermer={() => setDemande(null)}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={() => setDemande(null)}>
            Annuler
          </button>
          <button type="button" className="btn btn-destructif" onClick={() => void confirmer()}>
            <Icone nom="corbeille" /> Confirmer la suppression
          </button>
        </>
      }
    >
      <p>
        Voulez-vous supprimer définitivement <strong>{demande.libelle}</strong> ? Cette opération est
        enregistrée dans le journal d&apos;audit SHA-256.
      </p>
    </Dialogue>
  ) : null;

  return {
    /** A deletion waits for its confirmation. */
    enCours: demande !== null,
    demander,
    annuler: () => setDemande(null),
    /** The confirmation dialog while a deletion waits, else nothing. */
    dialogue,
  };
}
