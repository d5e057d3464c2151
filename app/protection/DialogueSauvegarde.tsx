import { useId, useState, type FormEvent } from "react";
import { ChampLibelle, Dialogue, MessageErreur } from "../ui";
import { MESSAGES_SAUVEGARDE, phraseAssezLongue } from "./sauvegarde";

export type ModeSauvegarde = "export" | "restauration";

/**
 * One dialog for both directions. `onValider` runs the operation; when it throws, the dialog stays open
 * with the message that the error carries.
 */
export function DialogueSauvegarde({
  mode,
  onFermer,
  onValider,
}: {
  mode: ModeSauvegarde;
  onFermer: () => void;
  onValider: (phrase: string) => Promise<void>;
}) {
  const [phrase, setPhrase] = useState("");
  const [confirmation, setConfirmation] = useState("");
  // A restore replaces everything: the user first confirms that, then gives the pass phrase.
  const [remplacementAccepte, setRemplacementAccepte] = useState(mode === "export");
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const idPhrase = useId();
  const idConfirmation = useId();
  const idFormulaire = useId();

  async function valider(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    if (!phraseAssezLongue(phrase)) return setErreur(MESSAGES_SAUVEGARDE.phraseCourte);
    // A mistyped phrase would make the backup unreadable for ever: export asks for it twice.
    if (mode === "export" && confirmation !== phrase)
      return setErreur(MESSAGES_SAUVEGARDE.phrasesDifferentes);
    setErreur("");
    setEnCours(true);
    try {
      await onValider(phrase);
    } catch (err) {
      setErreur(err instanceof Error && err.message ? err.message : MESSAGES_SAUVEGARDE.echecExport);
      setEnCours(false);
    }
  }

  if (!remplacementAccepte) {
    return (
      <Dialogue
        titre="Sauvegarde chiffrée AES-256-GCM"
        className="protection-dialogue-sauvegarde"
        onFermer={onFermer}
        actions={
          <>
            <button type="button" className="btn btn-secondaire" onClick={onFermer}>
              Annuler
            </button>
            <button
              // Its own key: the button that replaces it is a submit button, and reusing this element would
              // let the same click submit the empty form.
              key="remplacer"
              type="button"
              className="btn btn-destructif"
              onClick={() => setRemplacementAccepte(true)}
            >
              Remplacer les données
            </button>
          </>
        }
      >
        <h3>Restaurer une sauvegarde chiffrée</h3>
        <p className="protection-avertissement">{MESSAGES_SAUVEGARDE.remplacement}</p>
      </Dialogue>
    );
  }

  return (
    <Dialogue
      titre="Sauvegarde chiffrée AES-256-GCM"
      className="protection-dialogue-sauvegarde"
      onFermer={enCours ? undefined : onFermer}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={onFermer} disabled={enCours}>
            Annuler
          </button>
          <button
            key="valider"
            type="submit"
            form={idFormulaire}
            className="btn btn-primaire"
            disabled={enCours}
          >
            {mode === "export" ? "Chiffrer et enregistrer" : "Déchiffrer et restaurer"}
          </button>
        </>
      }
    >
      <form id={idFormulaire} className="pile" onSubmit={valider} noValidate>
        <h3>
          {mode === "export" ? "Exporter une sauvegarde chiffrée" : "Restaurer une sauvegarde chiffrée"}
        </h3>
        <p className="muet">
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase
          secrète.
        </p>
        <ChampLibelle id={idPhrase} libelle="Phrase secrète *">
          <input
            id={idPhrase}
            className="champ"
            type="password"
            autoComplete="off"
            placeholder="6 caractères minimum"
            value={phrase}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur("");
            }}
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
              onChange={(e) => {
                setConfirmation(e.target.value);
                setErreur("");
              }}
            />
          </ChampLibelle>
        ) : null}
        <MessageErreur message={erreur} />
      </form>
    </Dialogue>
  );
}
