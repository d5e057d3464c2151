// Settings: organisation profile, document visuals and orientation, reminder delays, form display, backups and
// examples.
// One file per section; this screen holds what they share: the message bar, the working copy of the
// profile and the backup dialog that Back closes first.
import { useEffect, useRef, useState } from "react";
import {
  enregistrerStructure,
  fusionnerStructure,
  MESSAGE_STRUCTURE_ENREGISTREE,
  type Structure,
} from "../core";
import {
  DialogueSauvegarde,
  erreurRestauration,
  exporterSauvegarde,
  messageRestauration,
  restaurerSauvegarde,
  type ModeSauvegarde,
} from "../protection";
import { autonome, useSession } from "../depot";
import { BarreMessage } from "../ui";
import { estDispositionTelephone, useFenetre } from "../ui/disposition";
import type { ProprietesEcranParametres } from "./contrats";
import { SectionAffichage } from "./SectionAffichage";
import { SectionChangementPin } from "./SectionChangementPin";
import { SectionIdentite } from "./SectionIdentite";
import { SectionOrientation } from "./SectionOrientation";
import { SectionRelances } from "./SectionRelances";
import { SectionStockage } from "./SectionStockage";
import { SectionVisuels } from "./SectionVisuels";
import { useBrouillonStructure } from "./useBrouillonStructure";
import "./parametres.css";

const RUBRIQUES = [
  ["parametres-identite", "Identité"],
  ["parametres-visuels", "Visuels A4"],
  ["parametres-orientation", "Orientation"],
  ["parametres-relances", "Relances"],
  ["parametres-affichage", "Affichage"],
  ["parametres-stockage", "Stockage"],
] as const;

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function EcranParametres({
  structure: enregistree,
  onStructureModifiee,
  onDonneesModifiees,
  onComptesRestaures,
  onDirtyChange,
  refRetour,
}: ProprietesEcranParametres<Structure>) {
  const { compte } = useSession();
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [dialogue, setDialogueEtat] = useState<{ mode: ModeSauvegarde; fichier?: Blob } | null>(null);
  const telephone = estDispositionTelephone(useFenetre());
  // The screen edits its own copy; the rest of the application sees only what has been saved.
  const { structure, courante, modifier, enregistrer, sale } = useBrouillonStructure(
    enregistree,
    onStructureModifiee,
  );
  const dialogueOuvert = useRef(false);

  useEffect(() => {
    onDirtyChange?.(sale);
  }, [sale, onDirtyChange]);
  useEffect(() => () => onDirtyChange?.(false), [onDirtyChange]);
  useEffect(() => {
    refRetour.current = () => {
      if (!dialogueOuvert.current) return false;
      dialogueOuvert.current = false;
      setDialogueEtat(null);
      return true;
    };
    return () => {
      refRetour.current = null;
    };
  }, [refRetour]);

  // The ref answers the application's Back at once, before the next render.
  const setDialogue = (d: typeof dialogue) => {
    dialogueOuvert.current = d !== null;
    setDialogueEtat(d);
  };
  const info = (texte: string) => setMessage({ texte, erreur: false });
  const erreur = (texte: string) => setMessage({ texte, erreur: true });

  /**
   * Stores the whole copy (the identity form), or only one change on top of the saved profile (a visual,
   * a check box): that change is saved at once, other edits still wait for their own save.
   */
  async function stocker(changement?: Partial<Structure>, texte = MESSAGE_STRUCTURE_ENREGISTREE) {
    const s = changement ? { ...enregistree, ...changement } : courante.current;
    if (changement) modifier(changement);
    try {
      await enregistrerStructure(s, compte.identifiant);
      enregistrer(s);
      info(texte);
      // The application's data-changed hook also publishes a fresh snapshot while local sharing runs.
      onDonneesModifiees();
    } catch (e) {
      erreur(`Enregistrement impossible : ${texteErreur(e)}`);
    }
  }

  async function valider(phrase: string) {
    if (dialogue?.mode === "export") {
      const r = await exporterSauvegarde(courante.current, phrase);
      setDialogue(null);
      return r.ok ? info(r.message) : erreur(r.message);
    }
    let r;
    try {
      r = await restaurerSauvegarde(dialogue?.fichier ?? "", phrase, compte.identifiant);
    } catch (err) {
      throw erreurRestauration(err);
    }
    if (r.structure) enregistrer(fusionnerStructure(r.structure), true);
    onDonneesModifiees();
    setDialogue(null);
    info(messageRestauration(r));
    void onComptesRestaures?.();
  }

  return (
    <div className="pile protection-parametres">
      {telephone ? (
        <nav aria-label="Rubriques des paramètres" className="rangee">
          {RUBRIQUES.map(([id, libelle]) => (
            <a
              key={id}
              href={`#${id}`}
              className="btn btn-secondaire"
              onClick={(e) => {
                e.preventDefault();
                document.getElementById(id)?.scrollIntoView({ behavior: "smooth", block: "start" });
              }}
            >
              {libelle}
            </a>
          ))}
        </nav>
      ) : null}

      <BarreMessage
        message={message?.texte}
        type={message?.erreur ? "erreur" : "info"}
        onFermer={() => setMessage(null)}
      />

      <SectionIdentite structure={structure} modifier={modifier} onEnregistrer={() => void stocker()} />
      <SectionChangementPin idCompte={compte.id} onInfo={info} />
      <SectionVisuels structure={structure} stocker={stocker} erreur={erreur} />
      <SectionOrientation info={info} />
      <SectionRelances structure={enregistree} stocker={stocker} erreur={erreur} />
      <SectionAffichage
        idCompte={compte.id}
        utilisateur={compte.identifiant}
        telephone={telephone}
        info={info}
        erreur={erreur}
        onDonneesModifiees={onDonneesModifiees}
        onExporter={() => setDialogue({ mode: "export" })}
        onRestaurer={(fichier) => setDialogue({ mode: "restauration", fichier })}
      />
      <SectionStockage />

      {dialogue ? (
        <DialogueSauvegarde
          key={dialogue.mode}
          mode={dialogue.mode}
          onFermer={() => setDialogue(null)}
          onValider={valider}
        />
      ) : null}
    </div>
  );
}

/** The settings drawn alone (their own tests): the session is given as props. */
export const EcranParametresAutonome = autonome(EcranParametres);
