// "Biens de {identifiant}": the owner gives a collaborator every property or the ones it works on. The LAN
// server sends the account those properties' records only and refuses its changes elsewhere.
import { useId, useState } from "react";
import type { Compte } from "../comptes/compte";
import { Dialogue, MessageErreur } from "../ui";
import { LIBELLE_TOUS_LES_BIENS } from "./collaborateurs";

export interface BienChoisi {
  code: string;
  nom: string;
}

export const MESSAGE_AUCUN_BIEN = `Cochez au moins un bien, ou choisissez « ${LIBELLE_TOUS_LES_BIENS} ».`;

export function DialoguePerimetre({
  compte,
  biens,
  onEnregistrer,
  fermer,
}: {
  compte: Compte;
  biens: readonly BienChoisi[];
  onEnregistrer: (codes: string[] | null) => Promise<void>;
  fermer: () => void;
}) {
  const nom = useId();
  const initial = Array.isArray(compte.perimetre_biens) ? compte.perimetre_biens : null;
  const [tous, setTous] = useState(initial === null);
  const [choisis, setChoisis] = useState<Set<string>>(() => new Set(initial ?? []));
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  // A code kept on the account whose property is gone still shows, so that it can be taken off.
  const connus = new Set(biens.map((b) => b.code));
  const liste = [...biens, ...[...choisis].filter((c) => !connus.has(c)).map((code) => ({ code, nom: "" }))];

  function basculer(code: string) {
    setChoisis((s) => {
      const n = new Set(s);
      if (n.has(code)) n.delete(code);
      else n.add(code);
      return n;
    });
    setErreur("");
  }

  async function valider() {
    if (!tous && choisis.size === 0) {
      setErreur(MESSAGE_AUCUN_BIEN);
      return;
    }
    setEnCours(true);
    try {
      await onEnregistrer(tous ? null : [...choisis]);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <Dialogue
      titre={`Biens de ${compte.identifiant}`}
      onFermer={enCours ? undefined : fermer}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={fermer} disabled={enCours}>
            Annuler
          </button>
          <button
            type="button"
            className="btn btn-primaire"
            onClick={() => void valider()}
            disabled={enCours}
          >
            Enregistrer
          </button>
        </>
      }
    >
      <fieldset className="pile equipe-perimetre">
        <legend className="libelle">Biens confiés</legend>
        <label className="rangee">
          <input type="radio" name={nom} checked={tous} onChange={() => setTous(true)} />
          {LIBELLE_TOUS_LES_BIENS}
        </label>
        <label className="rangee">
          <input type="radio" name={nom} checked={!tous} onChange={() => setTous(false)} />
          Biens choisis
        </label>
        {!tous ? (
          liste.length ? (
            <ul className="equipe-liste-biens">
              {liste.map((b) => (
                <li key={b.code}>
                  <label className="rangee">
                    <input type="checkbox" checked={choisis.has(b.code)} onChange={() => basculer(b.code)} />
                    {b.nom ? `${b.code} — ${b.nom}` : b.code}
                  </label>
                </li>
              ))}
            </ul>
          ) : (
            <p className="muet">Aucun bien enregistré sur cet appareil.</p>
          )
        ) : null}
      </fieldset>
      <p className="muet">
        Le collaborateur ne reçoit que les fiches de ces biens (baux, quittances, travaux, taxes,
        encaissements) ; les fiches rattachées à aucun bien restent réservées aux comptes sans restriction.
      </p>
      <MessageErreur message={erreur} />
    </Dialogue>
  );
}
