import { useEffect, useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { effacerExemples, genererExemples } from "../core";
import {
  choisirOrientation,
  lireOrientations,
  retablirOrientations,
  type Orientation,
  type TypeDocument,
  SelecteurOrientation,
} from "../documents";
import {
  modifierPreferencesAffichage,
  lirePreferencesAffichage,
  preferencesParDefaut,
  BORNES_ESPACEMENT,
  BORNES_HAUTEUR,
} from "../ui/affichage";
import type { ProprietesEcranParametres } from "./contrats";
import { estDispositionTelephone, useFenetre } from "../ui/disposition";
import { BarreMessage } from "../ui";
import { DialogueSauvegarde, type ModeSauvegarde } from "./DialogueSauvegarde";
import { lireFichier, lireImageDataUrl, MESSAGE_IMAGE_ILLISIBLE } from "./images";
import { ListePays } from "./ListePays";
import {
  exporterSauvegarde,
  erreurRestauration,
  messageRestauration,
  MESSAGES_SAUVEGARDE,
  restaurerSauvegarde,
} from "./sauvegarde";
import {
  appliquerPays,
  enregistrerStructure,
  fusionnerStructure,
  MESSAGE_STRUCTURE_ENREGISTREE,
  type Structure,
} from "../core/structure";
import { SectionChangementPin } from "./SectionChangementPin";
import { useBrouillonStructure } from "./useBrouillonStructure";
import "./protection.css";

type CleImage = "logoDataUrl" | "signatureDataUrl" | "cachetDataUrl";
type Drapeau = "afficherLogo" | "apposerSignature" | "apposerCachet";

const VISUELS: {
  cle: CleImage;
  drapeau: Drapeau;
  bouton: string;
  caseLibelle: string;
  apercu: string;
  largeur: number;
}[] = [
  {
    cle: "logoDataUrl",
    drapeau: "afficherLogo",
    bouton: "Importer mon logo",
    caseLibelle: "Afficher mon logo sur les PDF",
    apercu: "Aperçu logo",
    largeur: 80,
  },
  {
    cle: "signatureDataUrl",
    drapeau: "apposerSignature",
    bouton: "Importer ma signature",
    caseLibelle: "Apposer ma signature",
    apercu: "Aperçu signature",
    largeur: 80,
  },
  {
    cle: "cachetDataUrl",
    drapeau: "apposerCachet",
    bouton: "Importer mon cachet",
    caseLibelle: "Apposer mon cachet",
    apercu: "Aperçu cachet",
    largeur: 44,
  },
];

const CHAMPS_TEXTE: {
  cle: "nomOrganisme" | "villeSignature" | "signataireFonction" | "signataireNom";
  libelle: string;
}[] = [
  { cle: "villeSignature", libelle: "Ville signature" },
  { cle: "signataireFonction", libelle: "Fonction" },
  { cle: "signataireNom", libelle: "Signataire" },
];

const ORIENTATIONS: { type: TypeDocument; libelle: string; message: string }[] = [
  {
    type: "fiche",
    libelle: "Fiches individuelles",
    message: "Orientation des fiches individuelles enregistrée",
  },
  {
    type: "liste",
    libelle: "États récapitulatifs & tableaux",
    message: "Orientation des états récapitulatifs enregistrée",
  },
  {
    type: "vierge",
    libelle: "Fiches vierges terrain (PDF)",
    message: "Orientation des fiches vierges enregistrée",
  },
];

const CURSEURS = [
  { cle: "hauteurChampPx", libelle: "Hauteur", bornes: BORNES_HAUTEUR },
  { cle: "espacementLibellePx", libelle: "Écart libellé", bornes: BORNES_ESPACEMENT },
] as const;

const RUBRIQUES = [
  ["parametres-identite", "Identité"],
  ["parametres-visuels", "Visuels A4"],
  ["parametres-orientation", "Orientation"],
  ["parametres-affichage", "Affichage"],
] as const;

const nomOrientation = (o: Orientation) => (o === "landscape" ? "Paysage" : "Portrait");
const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Settings: organisation profile, document visuals and orientation, form display, backups and examples. */
export function EcranParametres({
  compte,
  structure: enregistree,
  onStructureModifiee,
  onDonneesModifiees,
  onDirtyChange,
  refRetour,
}: ProprietesEcranParametres<Structure>) {
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [dialogue, setDialogueEtat] = useState<{ mode: ModeSauvegarde; texte?: string } | null>(null);
  const [orientations, setOrientations] = useState(lireOrientations);
  const telephone = estDispositionTelephone(useFenetre());
  const [prefs, setPrefs] = useState(() => lirePreferencesAffichage(telephone, compte.id));
  // The screen edits its own copy; the rest of the application sees only what has been saved.
  const { structure, courante, modifier, enregistrer, sale } = useBrouillonStructure(
    enregistree,
    onStructureModifiee,
  );
  const dialogueOuvert = useRef(false);
  const fichierSauvegarde = useRef<HTMLInputElement>(null);
  const fichiersImages = useRef<Partial<Record<CleImage, HTMLInputElement | null>>>({});
  const unite = telephone ? "dp" : "px";

  useEffect(() => {
    onDirtyChange?.(sale);
  }, [sale, onDirtyChange]);
  useEffect(() => () => onDirtyChange?.(false), [onDirtyChange]);
  useEffect(() => {
    setPrefs(lirePreferencesAffichage(telephone, compte.id));
  }, [telephone, compte.id]);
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

  // The ref answers the shell's Back at once, before the next render.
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
      // The shell's data-changed hook also publishes a fresh snapshot while local sharing runs.
      onDonneesModifiees();
    } catch (e) {
      erreur(`Enregistrement impossible : ${texteErreur(e)}`);
    }
  }

  async function importerImage(visuel: (typeof VISUELS)[number], e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = "";
    if (!fichier) return;
    const dataUrl = await lireImageDataUrl(fichier);
    if (!dataUrl) return erreur(MESSAGE_IMAGE_ILLISIBLE);
    await stocker(
      { [visuel.cle]: dataUrl, [visuel.drapeau]: true },
      "Visuel importé et activé pour vos documents A4.",
    );
  }

  async function choisirFichierSauvegarde(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = "";
    if (!fichier) return;
    try {
      setDialogue({ mode: "restauration", texte: await lireFichier(fichier, "texte") });
    } catch {
      erreur(MESSAGES_SAUVEGARDE.restaurationImpossible);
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
      r = await restaurerSauvegarde(dialogue?.texte ?? "", phrase, compte.identifiant);
    } catch (err) {
      throw erreurRestauration(err);
    }
    if (r.structure) enregistrer(fusionnerStructure(r.structure), true);
    onDonneesModifiees();
    setDialogue(null);
    info(messageRestauration(r));
  }

  async function outilExemples(generer: boolean) {
    try {
      const n = generer
        ? await genererExemples(compte.identifiant)
        : await effacerExemples(compte.identifiant);
      onDonneesModifiees();
      info(
        generer ? `${n} exemples créés.` : `${n} exemples supprimés (vos fiches réelles sont préservées).`,
      );
    } catch (e) {
      erreur(texteErreur(e));
    }
  }

  function changerAffichage(changement: Partial<typeof prefs>) {
    setPrefs(modifierPreferencesAffichage({ ...prefs, ...changement }, telephone, compte.id));
  }

  const champTexte = (id: string, libelle: string, controle: ReactNode) => (
    <div key={id}>
      <label className="libelle" htmlFor={id}>
        {libelle}
      </label>
      {controle}
    </div>
  );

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

      <section id="parametres-identite" className="carte protection-section">
        <form
          className="pile"
          aria-labelledby="parametres-identite-titre"
          onSubmit={(e) => {
            e.preventDefault();
            void stocker();
          }}
        >
          <h2 id="parametres-identite-titre">Identité de votre entreprise et documents A4</h2>
          <div className="protection-grille">
            {champTexte(
              "parametres-nom",
              "Entreprise *",
              <input
                id="parametres-nom"
                className="champ"
                type="text"
                value={structure.nomOrganisme}
                onChange={(e) => modifier({ nomOrganisme: e.target.value })}
              />,
            )}
            {champTexte(
              "parametres-pays",
              "Pays & devise",
              <ListePays
                id="parametres-pays"
                valeur={structure.paysCode}
                onChange={(code) => modifier((s) => appliquerPays(s, code))}
              />,
            )}
            {CHAMPS_TEXTE.map(({ cle, libelle }) =>
              champTexte(
                `parametres-${cle}`,
                libelle,
                <input
                  id={`parametres-${cle}`}
                  className="champ"
                  type="text"
                  value={structure[cle]}
                  onChange={(e) => modifier({ [cle]: e.target.value })}
                />,
              ),
            )}
          </div>
          {champTexte(
            "parametres-mentions",
            "Mentions en-tête A4",
            <textarea
              id="parametres-mentions"
              className="champ"
              rows={3}
              value={structure.mentionsDroite}
              onChange={(e) => modifier({ mentionsDroite: e.target.value })}
            />,
          )}
          <div>
            <button type="submit" className="btn btn-primaire">
              Enregistrer l'identité
            </button>
          </div>
        </form>
      </section>

      <SectionChangementPin idCompte={compte.id} onInfo={info} />

      <section id="parametres-visuels" className="carte pile protection-section">
        <h2>Logo, signature et cachet client sur vos documents A4</h2>
        {VISUELS.map((v) => (
          <div key={v.cle} className="rangee">
            <input
              ref={(el) => {
                fichiersImages.current[v.cle] = el;
              }}
              className="protection-champ-fichier"
              type="file"
              accept="image/png,image/jpeg,image/webp"
              aria-label={v.bouton}
              tabIndex={-1}
              onChange={(e) => void importerImage(v, e)}
            />
            <button
              type="button"
              className="btn btn-secondaire"
              onClick={() => fichiersImages.current[v.cle]?.click()}
            >
              {v.bouton}
            </button>
            <label className="rangee">
              <input
                type="checkbox"
                checked={structure[v.drapeau]}
                onChange={(e) => void stocker({ [v.drapeau]: e.target.checked })}
              />
              {v.caseLibelle}
            </label>
            {structure[v.cle] ? (
              <img
                className="protection-apercu-image"
                src={structure[v.cle]}
                alt={v.apercu}
                style={{ maxWidth: v.largeur }}
              />
            ) : null}
          </div>
        ))}
        <div>
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() =>
              void stocker(
                { apposerSignature: false, apposerCachet: false },
                "Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.",
              )
            }
          >
            Retour au manuscrit
          </button>
        </div>
      </section>

      <section id="parametres-orientation" className="carte pile protection-section">
        <h2>Orientation par défaut des impressions et exports PDF</h2>
        <p className="muet">
          Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers
          PDF. Vous pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
        </p>
        {ORIENTATIONS.map((o) => (
          <div key={o.type} className="pile">
            <h3>{o.libelle}</h3>
            <SelecteurOrientation
              type={o.type}
              orientation={orientations[o.type]}
              onChange={(choix) => {
                setOrientations(choisirOrientation(o.type, choix));
                info(`${o.message} : ${nomOrientation(choix)}.`);
              }}
            />
          </div>
        ))}
        <div>
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() => {
              setOrientations(retablirOrientations());
              info(
                "Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).",
              );
            }}
          >
            Rétablir les recommandations (Portrait / Paysage)
          </button>
        </div>
      </section>

      <section id="parametres-affichage" className="carte pile protection-section">
        <h2>Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
        <div className="protection-grille">
          {CURSEURS.map(({ cle, libelle, bornes }) =>
            champTexte(
              `parametres-${cle}`,
              `${libelle} (${prefs[cle]} ${unite})`,
              <input
                id={`parametres-${cle}`}
                type="range"
                min={bornes.min}
                max={bornes.max}
                value={prefs[cle]}
                onChange={(e) => changerAffichage({ [cle]: Number(e.target.value) })}
              />,
            ),
          )}
        </div>
        <div className="carte pile">
          <p className="carte-titre">Aperçu immédiat (mémorisé pour votre compte)</p>
          {champTexte(
            "parametres-exemple-libelle",
            "Exemple de libellé",
            <input
              id="parametres-exemple-libelle"
              className="champ"
              type="text"
              readOnly
              value={
                telephone
                  ? "Saisie 40 dp / 2 dp — compacte et confortable"
                  : "Saisie confortable 16 px — hauteur et espacement appliqués"
              }
            />,
          )}
        </div>
        <div className="rangee">
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() => changerAffichage(preferencesParDefaut(telephone))}
          >
            {telephone ? "Rétablir par défaut (40 dp / 2 dp)" : "Rétablir les valeurs par défaut"}
          </button>
          <button type="button" className="btn btn-primaire" onClick={() => setDialogue({ mode: "export" })}>
            Exporter sauvegarde AES-256-GCM
          </button>
          <input
            ref={fichierSauvegarde}
            className="protection-champ-fichier"
            type="file"
            accept="application/json,.json"
            aria-label="Restaurer sauvegarde"
            tabIndex={-1}
            onChange={(e) => void choisirFichierSauvegarde(e)}
          />
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() => fichierSauvegarde.current?.click()}
          >
            Restaurer sauvegarde
          </button>
          <button type="button" className="btn btn-secondaire" onClick={() => void outilExemples(true)}>
            Générer des exemples
          </button>
          <button type="button" className="btn btn-destructif" onClick={() => void outilExemples(false)}>
            Effacer les exemples
          </button>
        </div>
      </section>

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
