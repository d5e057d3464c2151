// First card of the Équipe screen: local-network sharing on and off, the screen's message line, and the
// devices connected to the server.
import { BarreMessage, Icone, type TypeMessage } from "../ui";
import type { SessionWifi, StatutPartage } from "./hoteWifi";
import { libelleRole } from "../comptes/roles";

const heure = (ms: number) =>
  new Date(ms).toLocaleTimeString("fr-FR", { hour: "2-digit", minute: "2-digit", second: "2-digit" });

export interface ProprietesCartePartage {
  statut: StatutPartage;
  message: { texte: string; type: TypeMessage } | null;
  occupe: boolean;
  onBasculer: () => void;
  onRevoquer: (session: SessionWifi) => void;
  onFermerMessage: () => void;
}

export function CartePartage({
  statut,
  message,
  occupe,
  onBasculer,
  onRevoquer,
  onFermerMessage,
}: ProprietesCartePartage) {
  return (
    <section className="carte pile equipe-carte" aria-labelledby="equipe-partage-titre">
      <div className="rangee equipe-entete">
        <div className="pile equipe-entete-texte">
          <h2 id="equipe-partage-titre">Partage Wi-Fi local multi-appareils</h2>
          <p className="muet">
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se
            connectent via leur navigateur ou QR Code sur le même réseau Wi-Fi.
          </p>
        </div>
        <div className="rangee">
          {statut.actif ? (
            <span className="badge badge-vert">{`Actif · ${statut.url_base}`}</span>
          ) : (
            <span className="badge badge-gris">Serveur Wi-Fi arrêté</span>
          )}
          <button
            type="button"
            className={statut.actif ? "btn btn-destructif" : "btn btn-primaire"}
            disabled={occupe}
            onClick={onBasculer}
          >
            <Icone nom="equipe" />
            {statut.actif ? "Arrêter le partage Wi-Fi" : "Activer le partage Wi-Fi local"}
          </button>
        </div>
      </div>
      <BarreMessage message={message?.texte} type={message?.type} onFermer={onFermerMessage} />
      {statut.actif ? (
        <div className="carte pile equipe-appareils">
          <h3>{`Appareils secondaires connectés (${statut.sessions.length})`}</h3>
          {statut.sessions.length === 0 ? (
            <p className="muet">
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui
              son QR Code ou son lien d'invitation (15 min).
            </p>
          ) : (
            <div className="tableau-defilant">
              <table className="tableau">
                <thead>
                  <tr>
                    <th>Collaborateur</th>
                    <th>Rôle</th>
                    <th>Appareil</th>
                    <th className="centre">Dernière activité</th>
                    <th className="centre">Action</th>
                  </tr>
                </thead>
                <tbody>
                  {statut.sessions.map((s) => (
                    <tr key={s.token}>
                      <td>{`${s.nom_complet} (${s.identifiant})`}</td>
                      <td>{libelleRole(s.role)}</td>
                      <td>{s.device_label}</td>
                      <td className="centre">{heure(s.derniere_activite_ms)}</td>
                      <td className="centre">
                        <button
                          type="button"
                          className="btn btn-destructif btn-petit"
                          onClick={() => onRevoquer(s)}
                        >
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      ) : null}
    </section>
  );
}
