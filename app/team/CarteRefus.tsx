// "Modifications mises de côté": the collaborators' changes this device refused, with why, so the owner can
// see what did not arrive and ask for it again. The list is read again after each report of the exchange.
import { useEffect, useState } from "react";
import { moduleParTable } from "../core";
import { lireChangementsRefuses, type ChangementRefuse } from "./echange";

const dateHeure = (iso: string) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime())
    ? iso
    : d.toLocaleString("fr-FR", { dateStyle: "short", timeStyle: "short", timeZone: "UTC" });
};

export function CarteRefus({ rechargement }: { rechargement?: unknown }) {
  const [refus, setRefus] = useState<ChangementRefuse[] | null>(null);
  useEffect(() => {
    let annule = false;
    lireChangementsRefuses()
      .then((liste) => !annule && setRefus(liste))
      .catch(() => !annule && setRefus([]));
    return () => {
      annule = true;
    };
  }, [rechargement]);
  if (refus === null) return null;
  return (
    <section className="carte pile" aria-labelledby="equipe-refus-titre">
      <h2 id="equipe-refus-titre">Modifications mises de côté</h2>
      {refus.length === 0 ? (
        <p className="muet">Aucune modification refusée.</p>
      ) : (
        <div className="tableau-defilant">
          <table className="tableau" aria-label="Modifications mises de côté">
            <thead>
              <tr>
                <th>Reçue le</th>
                <th>Collaborateur</th>
                <th>Module</th>
                <th>Fiche</th>
                <th>Raison</th>
              </tr>
            </thead>
            <tbody>
              {refus.map((r, i) => (
                <tr key={`${r.recu_le}-${i}`}>
                  <td>{dateHeure(r.recu_le)}</td>
                  <td>{r.utilisateur}</td>
                  <td>{moduleParTable(r.table)?.nom ?? r.table}</td>
                  <td>{r.id || "—"}</td>
                  <td>{r.erreur}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
