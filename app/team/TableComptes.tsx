// Every account of the device, with its first-access and status badges and what can be done to it.
import type { Compte } from "../comptes/compte";
import { libelleRole } from "../comptes/roles";
import { textePerimetre } from "./collaborateurs";

export interface ProprietesTableComptes {
  comptes: Compte[];
  onInviter: (c: Compte) => void;
  onBasculer: (c: Compte) => void;
  onPerimetre: (c: Compte) => void;
}

function PremierAcces({ compte }: { compte: Compte }) {
  if (compte.role === "proprietaire") return <>—</>;
  return compte.premier_acces ? (
    <span className="badge badge-orange">À personnaliser</span>
  ) : (
    <span className="badge badge-vert">Personnalisé</span>
  );
}

export function TableComptes({ comptes, onInviter, onBasculer, onPerimetre }: ProprietesTableComptes) {
  return (
    <div className="tableau-defilant">
      <table className="tableau" aria-label="Comptes de l'appareil">
        <thead>
          <tr>
            <th>Identifiant</th>
            <th>Nom</th>
            <th>Rôle</th>
            <th>Biens</th>
            <th>Premier accès</th>
            <th>Statut</th>
            <th>Actions</th>
          </tr>
        </thead>
        <tbody>
          {comptes.map((c) => (
            <tr key={c.id}>
              <td>{c.identifiant}</td>
              <td>{c.nom_complet}</td>
              <td>{libelleRole(c.role)}</td>
              <td>
                {c.role === "proprietaire" ? (
                  textePerimetre(c)
                ) : (
                  <div className="rangee">
                    <span>{textePerimetre(c)}</span>
                    <button
                      type="button"
                      className="btn btn-discret btn-petit"
                      aria-label={`Biens de ${c.identifiant}`}
                      onClick={() => onPerimetre(c)}
                    >
                      Modifier
                    </button>
                  </div>
                )}
              </td>
              <td>
                <PremierAcces compte={c} />
              </td>
              <td>
                {c.actif ? (
                  <span className="badge badge-vert">Actif</span>
                ) : (
                  <span className="badge badge-rouge">Révoqué</span>
                )}
              </td>
              <td>
                {c.role === "proprietaire" ? (
                  "Maître"
                ) : c.actif ? (
                  <div className="rangee">
                    <button
                      type="button"
                      className="btn btn-secondaire btn-petit"
                      onClick={() => onInviter(c)}
                    >
                      Inviter (15 min)
                    </button>
                    <button
                      type="button"
                      className="btn btn-destructif btn-petit"
                      onClick={() => onBasculer(c)}
                    >
                      Révoquer
                    </button>
                  </div>
                ) : (
                  <button
                    type="button"
                    className="btn btn-secondaire btn-petit"
                    onClick={() => onBasculer(c)}
                  >
                    Réactiver
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
