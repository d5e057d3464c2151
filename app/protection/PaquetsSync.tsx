// The two sync package buttons of the Équipe screen. Conflicts found by an import go to the shell's
// pending list, whose dialog opens by itself.
import { useState, type ChangeEvent } from "react";
import { ajouterConflits } from "../depot/conflits";
import { BarreMessage, BoutonFichier, Icone, type TypeMessage } from "../ui";
import { lireFichier } from "./images";
import { exporterPaquetSync, importerPaquetSync, MESSAGES_PAQUET, messageImportPaquet } from "./paquetSync";
import "./protection.css";

export interface ProprietesPaquetsSync {
  /** Identifier of the signed-in account, for the journal. */
  utilisateur: string;
  /** After an import: the shell recounts the records. */
  onDonneesModifiees: () => void;
  /** The host screen's message box; without it the outcome shows above the buttons. */
  onMessage?: (message: string, type: TypeMessage) => void;
}

export function PaquetsSync({ utilisateur, onDonneesModifiees, onMessage }: ProprietesPaquetsSync) {
  const [enCours, setEnCours] = useState(false);
  const [message, setMessage] = useState<{ texte: string; type: TypeMessage } | null>(null);

  const annoncer = (texte: string, type: TypeMessage) =>
    onMessage ? onMessage(texte, type) : setMessage({ texte, type });

  async function exporter() {
    setEnCours(true);
    try {
      const r = await exporterPaquetSync();
      annoncer(r.message, r.ok ? "succes" : "erreur");
    } catch (e) {
      annoncer(`Export impossible : ${e instanceof Error ? e.message : String(e)}`, "erreur");
    } finally {
      setEnCours(false);
    }
  }

  async function importer(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    // Reset so that the same file can be chosen again.
    e.target.value = "";
    if (!fichier) return;
    setEnCours(true);
    try {
      const r = await importerPaquetSync(await lireFichier(fichier, "texte"), utilisateur);
      onDonneesModifiees();
      ajouterConflits(r.conflits);
      annoncer(messageImportPaquet(r), "succes");
    } catch (err) {
      annoncer(err instanceof Error && err.message ? err.message : MESSAGES_PAQUET.invalide, "erreur");
    } finally {
      setEnCours(false);
    }
  }

  return (
    <div className="pile paquets-sync">
      {!onMessage && message ? (
        <BarreMessage message={message.texte} type={message.type} onFermer={() => setMessage(null)} />
      ) : null}
      <div className="rangee">
        <button
          type="button"
          className="btn btn-secondaire"
          disabled={enCours}
          onClick={() => void exporter()}
        >
          <Icone nom="exporter" /> Exporter paquet sync (.json)
        </button>
        <BoutonFichier
          libelleFichier="Fichier de paquet sync"
          accept="application/json,.json"
          disabled={enCours}
          onChange={(e) => void importer(e)}
        >
          <Icone nom="importer" /> Importer paquet sync (.json)
        </BoutonFichier>
      </div>
    </div>
  );
}
