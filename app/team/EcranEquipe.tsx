// The Équipe screen (owner only): sync packages for now; collaborators and local-network sharing join it.
import { PaquetsSync } from "../protection";
import type { Compte } from "./comptes";

export interface ProprietesEcranEquipe {
  compte: Compte;
  /** After any write: the shell recounts the records. */
  onDonneesModifiees: () => void;
}

export function EcranEquipe({ compte, onDonneesModifiees }: ProprietesEcranEquipe) {
  return (
    <div className="pile ecran-equipe">
      <h1>Équipe &amp; Wi-Fi local</h1>
      <section className="carte pile">
        <h2 className="carte-titre">Synchronisation par fichier</h2>
        <p className="muet">
          Échangez vos fiches avec un autre appareil sans réseau : exportez un paquet ici, importez-le là-bas.
        </p>
        <PaquetsSync utilisateur={compte.identifiant} onDonneesModifiees={onDonneesModifiees} />
      </section>
    </div>
  );
}
