import { useEffect, useState } from "react";
import { lireJournalRecent, texteVerification, verifierJournal, type EntreeJournal } from "../core";
import type { ProprietesEcranJournal } from "./contrats";
import { BarreMessage } from "../ui";
import "./protection.css";

/** "2026-01-05T10:11:12.345Z" → "2026-01-05 10:11:12". */
export function horodatageAffiche(horodatage: string): string {
  return String(horodatage).replace("T", " ").slice(0, 19);
}

/**
 * The 80 most recent entries, read when the screen opens and not refreshed while it stays open.
 * The check walks the whole chain, not only the rows shown.
 */
export function EcranJournal(_: ProprietesEcranJournal) {
  const [entrees, setEntrees] = useState<EntreeJournal[]>([]);
  const [message, setMessage] = useState("");
  const [type, setType] = useState<"info" | "erreur">("info");
  const [verification, setVerification] = useState(false);

  useEffect(() => {
    let actif = true;
    lireJournalRecent().then(
      (lues) => actif && setEntrees(lues),
      (e: unknown) => {
        if (!actif) return;
        setType("erreur");
        setMessage(`Lecture du journal impossible : ${e instanceof Error ? e.message : String(e)}`);
      },
    );
    return () => {
      actif = false;
    };
  }, []);

  async function verifier() {
    setVerification(true);
    try {
      setType("info");
      setMessage(texteVerification(await verifierJournal()));
    } catch (e) {
      setType("erreur");
      setMessage(`Vérification impossible : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setVerification(false);
    }
  }

  return (
    <section className="pile">
      <div className="rangee" style={{ justifyContent: "space-between" }}>
        <h2 style={{ margin: 0 }}>Journal d'audit chaîné (SHA-256)</h2>
        <button type="button" className="btn btn-primaire" onClick={verifier} disabled={verification}>
          Vérifier l'intégrité SHA-256
        </button>
      </div>
      <BarreMessage message={message} type={type} />
      <div className="tableau-defilant">
        <table className="tableau">
          <thead>
            <tr>
              <th scope="col">Horodatage UTC</th>
              <th scope="col">Utilisateur</th>
              <th scope="col">Action</th>
              <th scope="col">Cible</th>
              <th scope="col">Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {entrees.map((e) => (
              <tr key={e.id}>
                <td>{horodatageAffiche(e.horodatage)}</td>
                <td>{e.utilisateur}</td>
                <td>{e.action}</td>
                <td>{e.cible}</td>
                <td>
                  <code className="protection-code">{String(e.hash_courant).slice(0, 12)}</code>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
