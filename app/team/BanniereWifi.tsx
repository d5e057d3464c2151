// Status banner at the top of the working frame in collaborator mode.
import { libelleRole } from "../comptes/roles";

export interface ProprietesBanniereWifi {
  enLigne: boolean;
  nomComplet: string;
  role: string;
  enAttente: number;
  /** Queued in this account's name without its session's seal: never sent. */
  nonScelles?: number;
  onSynchroniser: () => void;
  onDeconnecter: () => void;
}

export function BanniereWifi(p: ProprietesBanniereWifi) {
  return (
    <div className={p.enLigne ? "banniere-wifi" : "banniere-wifi banniere-wifi--hors-ligne"} role="status">
      <span>
        {p.enLigne ? "Connecté au Wi-Fi équipe" : "Hors ligne (brouillons locaux actifs)"} · {p.nomComplet} (
        {libelleRole(p.role)})
        {p.enAttente > 0 ? <strong> · {p.enAttente} opération(s) en attente</strong> : null}
        {p.nonScelles ? (
          <strong>
            {" "}
            · {p.nonScelles} opération(s) non envoyée(s) : enregistrée(s) sans la preuve de votre session
          </strong>
        ) : null}
      </span>
      <span className="banniere-wifi-actions">
        <button type="button" className="btn" onClick={p.onSynchroniser}>
          Synchroniser
        </button>
        <button type="button" className="btn" onClick={p.onDeconnecter}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
