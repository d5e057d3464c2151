// Screen "Équipe & Wi-Fi local" of the main device: local sharing, collaborators and their invitations.
import { useEffect } from "react";
import { paysParCode, type Structure } from "../core";
import { PaquetsSync } from "../protection";
import { BlocInvitation } from "./BlocInvitation";
import { CartePartage } from "./CartePartage";
import { CarteValidation } from "./CarteValidation";
import type { Compte } from "../comptes/compte";
import { FormulaireCollaborateur } from "./FormulaireCollaborateur";
import { TableComptes } from "./TableComptes";
import { useEquipe, type DependancesEquipe } from "./useEquipe";
import "./equipe.css";

export interface ProprietesEcranEquipe extends DependancesEquipe {
  comptes: Compte[];
  /** After a sync package import: the shell recounts the records. */
  onDonneesModifiees: () => void;
  /** A sync package's business profile was taken. */
  onStructureModifiee?: (structure: Structure) => void;
}

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const e = useEquipe(p);
  const { onRechargerComptes } = p;
  // Each opening from the navigation reads the accounts again.
  useEffect(() => {
    void onRechargerComptes();
  }, [onRechargerComptes]);
  const affichee = p.partage.invitationAffichee;

  return (
    <div className="pile equipe">
      <CartePartage
        statut={p.partage.statut}
        message={e.message}
        occupe={e.occupe}
        onBasculer={e.basculerPartage}
        onRevoquer={e.revoquerAppareil}
        onFermerMessage={e.fermerMessage}
      />
      <FormulaireCollaborateur
        telephoneInitial={`${paysParCode(p.structure.paysCode).indicatif} `}
        onCreer={e.creer}
      />
      {affichee ? (
        <BlocInvitation
          invitation={affichee}
          message={e.texteInvitation}
          onCopierLien={e.copierLien}
          onCopierMessage={e.copierMessage}
          onWhatsApp={e.whatsapp}
        />
      ) : null}
      <CarteValidation onValider={e.valider} />
      <section className="carte pile" aria-labelledby="equipe-comptes-titre">
        <h2 id="equipe-comptes-titre">Comptes de l'appareil</h2>
        <TableComptes comptes={p.comptes} onInviter={e.inviter} onBasculer={e.basculerCompte} />
        <PaquetsSync
          utilisateur={p.compte.identifiant}
          onDonneesModifiees={p.onDonneesModifiees}
          onMessage={e.signaler}
          onStructureModifiee={p.onStructureModifiee}
        />
      </section>
    </div>
  );
}
