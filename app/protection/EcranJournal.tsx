import { useEffect, useId, useMemo, useState } from "react";
import {
  catalogue,
  lireJournal,
  lireJournalRecent,
  texteVerification,
  verifierJournalEnArrierePlan,
  type EntreeJournal,
} from "../core";
import type { ProprietesEcranJournal } from "./contrats";
import { autonome } from "../depot";
import { BarreMessage } from "../ui";
import {
  entreeRetenue,
  lireEntree,
  lireFichesCitees,
  type EntreeLisible,
  type FiltresJournal,
} from "./journalLisible";
import "./protection.css";

/** "2026-01-05T10:11:12.345Z" → "2026-01-05 10:11:12". */
export function horodatageAffiche(horodatage: string): string {
  return String(horodatage).replace("T", " ").slice(0, 19);
}

const NOMBRE_AFFICHE = 80;
const SANS_FILTRE: FiltresJournal = { utilisateur: "", table: "" };

/**
 * The 80 most recent entries, read when the screen opens and not refreshed while it stays open; a filter
 * looks through the whole journal for the 80 most recent entries it keeps. Each entry reads with its
 * module, the record's display key and what the record is about now. The check walks the whole chain.
 */
export function EcranJournal({ devise }: ProprietesEcranJournal) {
  const [recentes, setRecentes] = useState<EntreeJournal[] | null>(null);
  const [toutes, setToutes] = useState<EntreeJournal[] | null>(null);
  const [filtres, setFiltres] = useState<FiltresJournal>(SANS_FILTRE);
  const [lisibles, setLisibles] = useState<EntreeLisible[]>([]);
  const [message, setMessage] = useState("");
  const [type, setType] = useState<"info" | "erreur">("info");
  const [verification, setVerification] = useState(false);
  /** Entries checked and entries in all, while a check runs. */
  const [progression, setProgression] = useState<[number, number] | null>(null);
  const idPersonne = useId();
  const idModule = useId();
  const filtre = filtres.utilisateur !== "" || filtres.table !== "";

  const erreurLecture = (e: unknown) => {
    setType("erreur");
    setMessage(`Lecture du journal impossible : ${e instanceof Error ? e.message : String(e)}`);
  };

  useEffect(() => {
    let actif = true;
    lireJournalRecent(NOMBRE_AFFICHE).then(
      (lues) => actif && setRecentes(lues),
      (e: unknown) => actif && erreurLecture(e),
    );
    return () => {
      actif = false;
    };
  }, []);

  // The whole journal is read once, when a filter is first chosen.
  useEffect(() => {
    if (!filtre || toutes) return;
    let actif = true;
    lireJournal().then(
      (lues) => actif && setToutes(lues.reverse()),
      (e: unknown) => actif && erreurLecture(e),
    );
    return () => {
      actif = false;
    };
  }, [filtre, toutes]);

  useEffect(() => {
    const source = filtre ? toutes : recentes;
    if (!source) return;
    let actif = true;
    const retenues = source.filter((e) => entreeRetenue(e, filtres)).slice(0, NOMBRE_AFFICHE);
    lireFichesCitees(retenues).then(
      (fiches) => actif && setLisibles(retenues.map((e) => lireEntree(e, fiches, devise))),
      (e: unknown) => actif && erreurLecture(e),
    );
    return () => {
      actif = false;
    };
  }, [filtre, filtres, toutes, recentes, devise]);

  const personnes = useMemo(
    () => [...new Set([...(toutes ?? recentes ?? []).map((e) => e.utilisateur)])].sort(),
    [toutes, recentes],
  );

  async function verifier() {
    setVerification(true);
    setProgression(null);
    try {
      setType("info");
      // In a worker: a long chain is read and hashed while the page keeps answering.
      setMessage(texteVerification(await verifierJournalEnArrierePlan((v, t) => setProgression([v, t]))));
    } catch (e) {
      setType("erreur");
      setMessage(`Vérification impossible : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setVerification(false);
      setProgression(null);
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
      {verification && progression && progression[1] > 0 ? (
        <p className="muet">
          <progress aria-label="Vérification du journal" value={progression[0]} max={progression[1]} />{" "}
          {`${progression[0]} / ${progression[1]} entrées vérifiées`}
        </p>
      ) : null}
      <BarreMessage message={message} type={type} />
      <div className="rangee journal-filtres">
        <label className="libelle" htmlFor={idPersonne}>
          Personne
        </label>
        <select
          id={idPersonne}
          className="champ"
          value={filtres.utilisateur}
          onChange={(e) => setFiltres((f) => ({ ...f, utilisateur: e.target.value }))}
        >
          <option value="">Toutes</option>
          {personnes.map((p) => (
            <option key={p} value={p}>
              {p}
            </option>
          ))}
        </select>
        <label className="libelle" htmlFor={idModule}>
          Module
        </label>
        <select
          id={idModule}
          className="champ"
          value={filtres.table}
          onChange={(e) => setFiltres((f) => ({ ...f, table: e.target.value }))}
        >
          <option value="">Tous</option>
          {catalogue.map((m) => (
            <option key={m.table} value={m.table}>
              {m.nom}
            </option>
          ))}
        </select>
      </div>
      <div className="tableau-defilant">
        <table className="tableau">
          <thead>
            <tr>
              <th scope="col">Horodatage UTC</th>
              <th scope="col">Utilisateur</th>
              <th scope="col">Action</th>
              <th scope="col">Module</th>
              <th scope="col">Cible</th>
              <th scope="col">Résumé</th>
              <th scope="col">Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {lisibles.map((l) => (
              <tr key={l.entree.id}>
                <td>{horodatageAffiche(l.entree.horodatage)}</td>
                <td>{l.entree.utilisateur}</td>
                <td>{l.entree.action}</td>
                <td>{l.module}</td>
                <td title={l.entree.cible}>
                  {l.supprimee ? <code className="protection-code">{l.cible}</code> : l.cible}
                </td>
                <td>{l.resume}</td>
                <td>
                  <code className="protection-code">{String(l.entree.hash_courant).slice(0, 12)}</code>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

/** The journal drawn alone (its own tests): the session is given as props. */
export const EcranJournalAutonome = autonome(EcranJournal);
