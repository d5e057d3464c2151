// The two sync package buttons of the Équipe screen. Conflicts found by an import go to the application's
// pending list, whose dialog opens by itself.
import { useState, type ChangeEvent } from "react";
import { enregistrerStructure, lireStructure, type Structure } from "../core";
import { ajouterConflits } from "../depot/conflits";
import { BarreMessage, BoutonFichier, DialogueConfirmation, Icone, type TypeMessage } from "../ui";
import { DialoguePaquet } from "./DialoguePaquet";
import { lireFichier } from "./images";
import {
  decisionStructure,
  estPaquetChiffre,
  exporterPaquetSync,
  importerPaquetSync,
  MESSAGES_PAQUET,
  messageImportPaquet,
  messageStructureReprise,
  type OptionsPaquet,
} from "./paquetSync";
import "./protection.css";

export interface ProprietesPaquetsSync {
  /** Identifier of the signed-in account, for the journal. */
  utilisateur: string;
  /** After an import: the application recounts the records. */
  onDonneesModifiees: () => void;
  /** The host screen's message box; without it the outcome shows above the buttons. */
  onMessage?: (message: string, type: TypeMessage) => void;
  /** A package's business profile was taken: the application's profile in memory follows. */
  onStructureModifiee?: (structure: Structure) => void;
}

type Dialogue = { mode: "export" } | { mode: "import"; texte: string } | null;

export function PaquetsSync({
  utilisateur,
  onDonneesModifiees,
  onMessage,
  onStructureModifiee,
}: ProprietesPaquetsSync) {
  const [enCours, setEnCours] = useState(false);
  const [dialogue, setDialogue] = useState<Dialogue>(null);
  const [profilPropose, setProfilPropose] = useState<{ structure: Structure; bilan: string } | null>(null);
  const [message, setMessage] = useState<{ texte: string; type: TypeMessage } | null>(null);

  const annoncer = (texte: string, type: TypeMessage) =>
    onMessage ? onMessage(texte, type) : setMessage({ texte, type });

  async function exporter(phrase: string | null, options: OptionsPaquet) {
    const r = await exporterPaquetSync(phrase, Date.now(), options);
    setDialogue(null);
    annoncer(r.message, r.ok ? "succes" : "erreur");
  }

  async function prendreProfil(structure: Structure): Promise<string> {
    await enregistrerStructure(structure, utilisateur);
    onStructureModifiee?.(structure);
    return messageStructureReprise(structure);
  }

  /** Applies the package; a wrong pass phrase throws before anything is written. */
  async function appliquer(texte: string, phrase?: string) {
    const r = await importerPaquetSync(texte, utilisateur, phrase);
    setDialogue(null);
    onDonneesModifiees();
    ajouterConflits(r.conflits);
    let bilan = messageImportPaquet(r);
    const decision = decisionStructure(await lireStructure(), r.structure);
    if (decision === "prendre" && r.structure) bilan = `${bilan} ${await prendreProfil(r.structure)}`;
    if (decision === "demander" && r.structure) setProfilPropose({ structure: r.structure, bilan });
    annoncer(bilan, "succes");
  }

  async function importer(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    // Reset so that the same file can be chosen again.
    e.target.value = "";
    if (!fichier) return;
    setEnCours(true);
    try {
      const texte = await lireFichier(fichier, "texte");
      if (estPaquetChiffre(texte)) setDialogue({ mode: "import", texte });
      else await appliquer(texte);
    } catch (err) {
      annoncer(err instanceof Error && err.message ? err.message : MESSAGES_PAQUET.invalide, "erreur");
    } finally {
      setEnCours(false);
    }
  }

  async function repondreProfil(prendre: boolean) {
    const propose = profilPropose;
    setProfilPropose(null);
    if (!propose || !prendre) return;
    try {
      annoncer(`${propose.bilan} ${await prendreProfil(propose.structure)}`, "succes");
    } catch (e) {
      annoncer(`Profil non repris : ${e instanceof Error ? e.message : String(e)}`, "erreur");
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
          onClick={() => setDialogue({ mode: "export" })}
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
      {dialogue ? (
        <DialoguePaquet
          mode={dialogue.mode}
          onFermer={() => setDialogue(null)}
          onValider={(phrase, options) =>
            dialogue.mode === "export" ? exporter(phrase, options) : appliquer(dialogue.texte, phrase ?? "")
          }
        />
      ) : null}
      {profilPropose ? (
        <DialogueConfirmation
          titre="Profil de l'entreprise du paquet"
          texte={`Ce paquet porte le profil « ${profilPropose.structure.nomOrganisme} », différent de celui de cet appareil. Le reprendre pour vos documents (nom, adresse, logo, signature, cachet) ?`}
          libelleAnnuler="Garder mon profil"
          libelleConfirmer="Reprendre le profil du paquet"
          onAnnuler={() => void repondreProfil(false)}
          onConfirmer={() => void repondreProfil(true)}
        />
      ) : null}
    </div>
  );
}
