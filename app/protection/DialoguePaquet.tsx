// The pass phrase of a sync package: asked twice on export (with the choice to go without, after a
// warning), once on import of an encrypted package.
import { useId, useState, type FormEvent } from "react";
import { ChampLibelle, Dialogue, MessageErreur } from "../ui";
import { MESSAGES_PAQUET, type OptionsPaquet } from "./paquetSync";
import { MESSAGES_SAUVEGARDE, phraseAssezLongue } from "./sauvegarde";

export type ModePaquet = "export" | "import";

/**
 * `onValider` receives the phrase, or null for a plain export, and on export whether the attachments go
 * too (off unless ticked: they can be large); when it throws, the dialog stays open with
 * the error's message and nothing else happens.
 */
export function DialoguePaquet({
  mode,
  onFermer,
  onValider,
}: {
  mode: ModePaquet;
  onFermer: () => void;
  onValider: (phrase: string | null, options: OptionsPaquet) => Promise<void>;
}) {
  const [pieces, setPieces] = useState(false);
  const [phrase, setPhrase] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [enClair, setEnClair] = useState(false);
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const idPhrase = useId();
  const idConfirmation = useId();
  const idFormulaire = useId();
  const chiffre = mode === "import" || !enClair;

  async function valider(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    if (chiffre) {
      if (!phraseAssezLongue(phrase)) return setErreur(MESSAGES_SAUVEGARDE.phraseCourte);
      // A mistyped phrase would make the package unreadable on the other device: asked twice.
      if (mode === "export" && confirmation !== phrase)
        return setErreur(MESSAGES_SAUVEGARDE.phrasesDifferentes);
    }
    setErreur("");
    setEnCours(true);
    try {
      await onValider(chiffre ? phrase : null, mode === "export" ? { pieces } : {});
    } catch (err) {
      setErreur(err instanceof Error && err.message ? err.message : MESSAGES_PAQUET.invalide);
      setEnCours(false);
    }
  }

  const saisie = (set: (v: string) => void) => (e: { target: { value: string } }) => {
    set(e.target.value);
    setErreur("");
  };

  return (
    <Dialogue
      titre={mode === "export" ? "Exporter un paquet de synchronisation" : "Importer un paquet chiffré"}
      className="protection-dialogue-sauvegarde"
      onFermer={enCours ? undefined : onFermer}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={onFermer} disabled={enCours}>
            Annuler
          </button>
          <button type="submit" form={idFormulaire} className="btn btn-primaire" disabled={enCours}>
            {mode === "import"
              ? "Déchiffrer et importer"
              : chiffre
                ? "Chiffrer et enregistrer"
                : "Enregistrer sans chiffrement"}
          </button>
        </>
      }
    >
      <form id={idFormulaire} className="pile" onSubmit={valider} noValidate>
        <p className="muet">
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Transmettez la phrase secrète par un
          autre moyen que le paquet.
        </p>
        {chiffre ? (
          <>
            <ChampLibelle id={idPhrase} libelle="Phrase secrète *">
              <input
                id={idPhrase}
                className="champ"
                type="password"
                autoComplete="off"
                placeholder="6 caractères minimum"
                value={phrase}
                onChange={saisie(setPhrase)}
                autoFocus
              />
            </ChampLibelle>
            {mode === "export" ? (
              <ChampLibelle id={idConfirmation} libelle="Confirmer la phrase secrète *">
                <input
                  id={idConfirmation}
                  className="champ"
                  type="password"
                  autoComplete="off"
                  value={confirmation}
                  onChange={saisie(setConfirmation)}
                />
              </ChampLibelle>
            ) : null}
          </>
        ) : (
          <p className="protection-avertissement" role="note">
            {MESSAGES_PAQUET.sansChiffrement}
          </p>
        )}
        {mode === "export" ? (
          <label className="rangee">
            <input
              type="checkbox"
              checked={enClair}
              onChange={(e) => {
                setEnClair(e.target.checked);
                setErreur("");
              }}
            />
            Exporter sans chiffrement (déconseillé)
          </label>
        ) : null}
        {mode === "export" ? (
          <label className="rangee">
            <input type="checkbox" checked={pieces} onChange={(e) => setPieces(e.target.checked)} />
            Inclure les pièces jointes (le paquet peut devenir volumineux)
          </label>
        ) : null}
        <MessageErreur message={erreur} />
      </form>
    </Dialogue>
  );
}
