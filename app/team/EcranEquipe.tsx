// Screen "Équipe & Wi-Fi local" of the main device: local sharing, collaborators and their invitations.
import { useEffect, useState } from "react";
import type { EspecesCollaborateur } from "../baux";
import { useDepot, useSession } from "../depot";
import { paysParCode, type Structure } from "../core";
import { PaquetsSync } from "../protection";
import { BlocInvitation } from "./BlocInvitation";
import { CartePartage } from "./CartePartage";
import { CarteEspeces } from "./CarteEspeces";
import { CarteRefus } from "./CarteRefus";
import { CarteValidation } from "./CarteValidation";
import { DialoguePerimetre } from "./DialoguePerimetre";
import { DialogueRemise } from "./DialogueRemise";
import type { Compte } from "../comptes/compte";
import { FormulaireCollaborateur } from "./FormulaireCollaborateur";
import { TableComptes } from "./TableComptes";
import { useDonneesEquipe } from "./useDonneesEquipe";
import { useEquipe, type DependancesEquipe } from "./useEquipe";
import "./equipe.css";

export interface ProprietesEcranEquipe extends DependancesEquipe {
  comptes: Compte[];
  /** After a sync package import: the application recounts the records. */
  onDonneesModifiees: () => void;
  /** A sync package's business profile was taken. */
  onStructureModifiee?: (structure: Structure) => void;
}

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const { compte } = useSession();
  const e = useEquipe(p);
  const { onRechargerComptes } = p;
  // Each opening from the navigation reads the accounts again.
  useEffect(() => {
    void onRechargerComptes();
  }, [onRechargerComptes]);
  const affichee = p.partage.invitationAffichee;
  const depot = useDepot();
  const donnees = useDonneesEquipe(depot);
  const [perimetre, setPerimetre] = useState<Compte | null>(null);
  const [remise, setRemise] = useState<EspecesCollaborateur | null>(null);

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
        <TableComptes
          comptes={p.comptes}
          onInviter={e.inviter}
          onBasculer={e.basculerCompte}
          onPerimetre={setPerimetre}
        />
        <PaquetsSync
          utilisateur={compte.identifiant}
          onDonneesModifiees={p.onDonneesModifiees}
          onMessage={e.signaler}
          onStructureModifiee={p.onStructureModifiee}
        />
      </section>
      <CarteEspeces
        especes={donnees.especes}
        comptes={p.comptes}
        devise={p.structure.devise}
        onRemise={setRemise}
      />
      <CarteRefus rechargement={p.partage.alerte} />
      {perimetre ? (
        <DialoguePerimetre
          compte={perimetre}
          biens={donnees.biens}
          fermer={() => setPerimetre(null)}
          onEnregistrer={async (codes) => {
            if (await e.changerBiens(perimetre, codes)) setPerimetre(null);
          }}
        />
      ) : null}
      {remise ? (
        <DialogueRemise
          collaborateur={remise.collaborateur}
          detenu={remise.detenu}
          devise={p.structure.devise}
          utilisateur={compte.identifiant}
          depot={depot}
          fermer={() => setRemise(null)}
          onEnregistree={async (message) => {
            setRemise(null);
            await donnees.recharger();
            e.info(message);
            p.onDonneesModifiees();
          }}
        />
      ) : null}
    </div>
  );
}
