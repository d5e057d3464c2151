// "Espèces détenues": for each collaborator who collected rent in cash, what he collected, what he handed
// over and what he still holds, with the "Remise d'espèces" that records a handover.
import type { EspecesCollaborateur } from "../baux";
import type { Compte } from "../comptes/compte";
import { formaterMontant } from "../core";

export function CarteEspeces({
  especes,
  comptes,
  devise,
  onRemise,
}: {
  especes: readonly EspecesCollaborateur[];
  comptes: readonly Compte[];
  devise: string;
  onRemise: (e: EspecesCollaborateur) => void;
}) {
  const nomDe = (identifiant: string) => {
    const c = comptes.find((x) => x.identifiant.toLowerCase() === identifiant.toLowerCase());
    return c ? `${c.nom_complet} (${c.identifiant})` : identifiant;
  };
  return (
    <section className="carte pile" aria-labelledby="equipe-especes-titre">
      <h2 id="equipe-especes-titre">Espèces détenues</h2>
      {especes.length === 0 ? (
        <p className="muet">Aucun encaissement en espèces par un collaborateur.</p>
      ) : (
        <div className="tableau-defilant">
          <table className="tableau" aria-label="Espèces détenues">
            <thead>
              <tr>
                <th>Collaborateur</th>
                <th>Encaissé en espèces</th>
                <th>Remis</th>
                <th>Espèces détenues</th>
                <th>Action</th>
              </tr>
            </thead>
            <tbody>
              {especes.map((e) => (
                <tr key={e.collaborateur}>
                  <td>{nomDe(e.collaborateur)}</td>
                  <td>{formaterMontant(e.encaisse, devise)}</td>
                  <td>{formaterMontant(e.remis, devise)}</td>
                  <td>
                    <strong>{formaterMontant(e.detenu, devise)}</strong>
                  </td>
                  <td>
                    {e.detenu > 0 ? (
                      <button
                        type="button"
                        className="btn btn-secondaire btn-petit"
                        aria-label={`Remise d'espèces de ${e.collaborateur}`}
                        onClick={() => onRemise(e)}
                      >
                        Remise d&apos;espèces
                      </button>
                    ) : (
                      "—"
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
