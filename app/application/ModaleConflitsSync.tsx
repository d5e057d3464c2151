// The conflict dialog: shown while conflicts are pending, always on the first one. Each source settles
// its conflicts through its own resolver; the dialog then moves on to the next conflict.
import { useState } from "react";
import {
  badgeSource,
  cleFicheConflit,
  lignesComparaison,
  nomModuleConflit,
  titreConflits,
  versionDe,
} from "../depot/comparaisonConflit";
import {
  resolveurPour,
  retirerConflit,
  useConflits,
  viderConflits,
  type ChoixConflit,
} from "../depot/conflits";
import { BarreMessage, Dialogue, Icone } from "../ui";

export interface ProprietesModaleConflitsSync {
  /** Identifier of the signed-in account, for the journal. */
  utilisateur: string;
  /** After a resolution: the application recounts the records. */
  onDonneesModifiees: () => void;
  /** Currency of the amounts compared. */
  devise?: string;
}

export function ModaleConflitsSync({
  utilisateur,
  onDonneesModifiees,
  devise,
}: ProprietesModaleConflitsSync) {
  const conflits = useConflits();
  const [enCours, setEnCours] = useState(false);
  const [message, setMessage] = useState("");
  const [erreur, setErreur] = useState("");
  const conflit = conflits[0];

  async function resoudre(choix: ChoixConflit) {
    if (!conflit || enCours) return;
    const resolveur = resolveurPour(conflit.source);
    if (!resolveur) {
      setErreur("Aucune résolution n'est possible pour ce conflit sur cet appareil.");
      return;
    }
    setEnCours(true);
    setErreur("");
    try {
      const texte = await resolveur(conflit, choix, { utilisateur: utilisateur || "proprietaire" });
      retirerConflit(conflit);
      setMessage(texte);
      onDonneesModifiees();
    } catch (e) {
      setErreur(e instanceof Error && e.message ? e.message : `Résolution impossible : ${String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  const barre = message ? (
    <BarreMessage message={message} type="succes" onFermer={() => setMessage("")} />
  ) : null;
  if (!conflit) return barre;

  const lignes = lignesComparaison(conflit, devise);
  const reporter = () => {
    setErreur("");
    viderConflits();
  };
  return (
    <>
      {barre}
      <Dialogue
        titre={titreConflits(conflits.length)}
        nomAccessible="Résolution de conflit de synchronisation"
        className="dialogue-conflits"
        onFermer={enCours ? undefined : reporter}
        actions={
          <>
            <button
              type="button"
              className="btn btn-secondaire"
              disabled={enCours}
              onClick={() => void resoudre("distant")}
            >
              <Icone nom="importer" /> Prendre la version distante
            </button>
            <button
              type="button"
              className="btn btn-primaire"
              disabled={enCours}
              onClick={() => void resoudre("local")}
            >
              <Icone nom="valider" /> Garder ma version locale
            </button>
          </>
        }
      >
        <div className="conflit-entete">
          <p className="conflit-module">
            Module : {nomModuleConflit(conflit.table)} ·{" "}
            <span title={String(conflit.id)}>Fiche {cleFicheConflit(conflit)}</span>{" "}
            <span className="badge badge-orange">{badgeSource(conflit.source)}</span>
          </p>
          <button type="button" className="btn btn-discret" disabled={enCours} onClick={reporter}>
            <Icone nom="fermer" /> Reporter
          </button>
        </div>
        <p>
          Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et
          choisissez la version à conserver : aucune donnée n&apos;est écrasée silencieusement.
        </p>
        <div className="tableau-defilant">
          <table className="tableau conflit-tableau">
            <thead>
              <tr>
                <th scope="col">Champ</th>
                <th scope="col">Ma version locale (v{versionDe(conflit.local)})</th>
                <th scope="col">Version distante / Maître (v{versionDe(conflit.distant)})</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.champ} className={l.differente ? "conflit-difference" : undefined}>
                  <th scope="row">{l.libelle}</th>
                  <td>{l.local}</td>
                  <td>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {erreur ? <BarreMessage type="erreur" message={erreur} /> : null}
      </Dialogue>
    </>
  );
}
