// "Pièces jointes" on every record's sheet: add (file chooser, the camera on phones), list with
// thumbnails, open, rename, delete with confirmation.
import { useCallback, useEffect, useId, useState, type ChangeEvent } from "react";
import { dateIsoVersAffichage } from "../core";
import { BoutonFichier, ChampLibelle, Dialogue, DialogueConfirmation, Icone } from "../ui";
import { estDispositionTelephone, useFenetre } from "../ui/disposition";
import { estImage, nettoyerNom, texteTaille, TYPES_ACCEPTES } from "./controle";
import { fichierDuNavigateur } from "./operations";
import { ouvrirPdf } from "./ouverture";
import type { SourcePieces } from "./source";
import type { PieceJointe } from "./stockage";
import { useAdresseObjet, Vignette } from "./Vignette";
import "./pieces.css";

export interface ProprietesSectionPieces {
  table: string;
  ficheId: string;
  utilisateur: string;
  peutAjouter: boolean;
  peutSupprimer: boolean;
  source: SourcePieces;
}

type Message = { texte: string; erreur: boolean } | null;

export function SectionPiecesJointes(p: ProprietesSectionPieces) {
  const { table, ficheId, source } = p;
  const telephone = estDispositionTelephone(useFenetre());
  const [pieces, setPieces] = useState<PieceJointe[] | null>(null);
  const [message, setMessage] = useState<Message>(null);
  const [occupe, setOccupe] = useState(false);
  const [vue, setVue] = useState<{ piece: PieceJointe; octets: Uint8Array } | null>(null);
  const [aRenommer, setARenommer] = useState<PieceJointe | null>(null);
  const [aSupprimer, setASupprimer] = useState<PieceJointe | null>(null);

  const recharger = useCallback(async () => {
    try {
      setPieces(await source.lister(table, ficheId));
    } catch (e) {
      setPieces([]);
      setMessage({
        texte: `Pièces jointes illisibles : ${e instanceof Error ? e.message : String(e)}`,
        erreur: true,
      });
    }
  }, [source, table, ficheId]);

  useEffect(() => {
    setPieces(null);
    void recharger();
  }, [recharger]);

  async function ajouter(e: ChangeEvent<HTMLInputElement>) {
    const choisis = [...(e.target.files ?? [])];
    e.target.value = "";
    if (!choisis.length) return;
    setOccupe(true);
    const textes: string[] = [];
    let refus = false;
    for (const f of choisis) {
      const r = await source.ajouter(fichierDuNavigateur(f), table, ficheId, p.utilisateur);
      textes.push(r.message);
      refus ||= !r.ok;
    }
    setOccupe(false);
    setMessage({ texte: textes.join(" "), erreur: refus });
    await recharger();
  }

  async function ouvrir(piece: PieceJointe) {
    setOccupe(true);
    try {
      const octets = await source.lire(piece);
      if (!octets) return setMessage({ texte: `« ${piece.nom} » est introuvable.`, erreur: true });
      if (estImage(piece.type)) return setVue({ piece, octets });
      const r = await ouvrirPdf(piece.nom, octets);
      setMessage({ texte: r.message, erreur: !r.ok });
    } catch (e) {
      setMessage({
        texte: `Ouverture impossible : ${e instanceof Error ? e.message : String(e)}`,
        erreur: true,
      });
    } finally {
      setOccupe(false);
    }
  }

  async function apres(issue: Promise<{ ok: boolean; message: string }>) {
    const r = await issue;
    setMessage({ texte: r.message, erreur: !r.ok });
    await recharger();
  }

  return (
    <section className="pieces-jointes" aria-label="Pièces jointes">
      <div className="pieces-entete">
        <h3>Pièces jointes</h3>
        {p.peutAjouter ? (
          <div className="rangee non-imprime">
            <BoutonFichier
              libelleFichier="Choisir des pièces jointes"
              accept={TYPES_ACCEPTES}
              multiple
              disabled={occupe}
              onChange={(e) => void ajouter(e)}
            >
              <Icone nom="ajouter" /> Ajouter une pièce jointe
            </BoutonFichier>
            {telephone ? (
              <BoutonFichier
                libelleFichier="Photo de l'appareil"
                accept="image/*"
                capture="environment"
                disabled={occupe}
                onChange={(e) => void ajouter(e)}
              >
                <Icone nom="apercu" /> Prendre une photo
              </BoutonFichier>
            ) : null}
          </div>
        ) : null}
      </div>
      {message ? (
        <p
          className={message.erreur ? "pieces-message erreur-champ" : "pieces-message"}
          role={message.erreur ? "alert" : "status"}
        >
          {message.texte}
        </p>
      ) : null}
      {pieces === null ? (
        <p className="muet">Chargement des pièces jointes…</p>
      ) : pieces.length === 0 ? (
        <p className="muet">Aucune pièce jointe : titre de propriété, bail signé, justificatif, photo…</p>
      ) : (
        <ul className="pieces-liste">
          {pieces.map((piece) => (
            <li key={piece.id} className="piece">
              <button
                type="button"
                className="piece-ouvrir"
                onClick={() => void ouvrir(piece)}
                aria-label={`Ouvrir « ${piece.nom} »`}
              >
                <Vignette piece={piece} source={source} />
              </button>
              <div className="piece-texte">
                <strong className="piece-nom">{piece.nom}</strong>
                <span className="muet petit">
                  {`${piece.type === "application/pdf" ? "PDF" : "Image"} · ${texteTaille(piece.taille)} · ${dateIsoVersAffichage(piece.ajoute_le)}`}
                </span>
              </div>
              <div className="piece-actions non-imprime">
                <button
                  type="button"
                  className="btn btn-secondaire"
                  disabled={occupe}
                  onClick={() => void ouvrir(piece)}
                >
                  <Icone nom="apercu" /> Ouvrir
                </button>
                {p.peutAjouter && source.gestion ? (
                  <button
                    type="button"
                    className="btn btn-secondaire"
                    aria-label={`Renommer « ${piece.nom} »`}
                    onClick={() => setARenommer(piece)}
                  >
                    <Icone nom="crayon" />
                  </button>
                ) : null}
                {p.peutSupprimer && source.gestion ? (
                  <button
                    type="button"
                    className="btn btn-destructif"
                    aria-label={`Supprimer « ${piece.nom} »`}
                    onClick={() => setASupprimer(piece)}
                  >
                    <Icone nom="corbeille" />
                  </button>
                ) : null}
              </div>
            </li>
          ))}
        </ul>
      )}
      {vue ? <Visionneuse piece={vue.piece} octets={vue.octets} onFermer={() => setVue(null)} /> : null}
      {aRenommer ? (
        <DialogueRenommer
          piece={aRenommer}
          onAnnuler={() => setARenommer(null)}
          onValider={(nom) => {
            setARenommer(null);
            void apres(source.renommer(aRenommer, nom, p.utilisateur));
          }}
        />
      ) : null}
      {aSupprimer ? (
        <DialogueConfirmation
          titre="Supprimer la pièce jointe"
          texte={`Voulez-vous supprimer définitivement « ${aSupprimer.nom} » ? Cette opération est enregistrée dans le journal d'audit SHA-256.`}
          libelleConfirmer="Supprimer la pièce jointe"
          destructif
          onAnnuler={() => setASupprimer(null)}
          onConfirmer={() => {
            setASupprimer(null);
            void apres(source.supprimer(aSupprimer, p.utilisateur));
          }}
        />
      ) : null}
    </section>
  );
}

function Visionneuse({
  piece,
  octets,
  onFermer,
}: {
  piece: PieceJointe;
  octets: Uint8Array;
  onFermer: () => void;
}) {
  const adresse = useAdresseObjet(octets, piece.type);
  return (
    <Dialogue
      titre={piece.nom}
      large
      onFermer={onFermer}
      actions={
        <button type="button" className="btn btn-primaire" onClick={onFermer}>
          Fermer
        </button>
      }
    >
      {adresse ? <img className="piece-visionneuse" src={adresse} alt={piece.nom} /> : null}
    </Dialogue>
  );
}

function DialogueRenommer({
  piece,
  onAnnuler,
  onValider,
}: {
  piece: PieceJointe;
  onAnnuler: () => void;
  onValider: (nom: string) => void;
}) {
  const id = useId();
  const [nom, setNom] = useState(piece.nom);
  const [erreur, setErreur] = useState("");
  const valider = () => {
    const propre = nettoyerNom(nom);
    if (!propre) return setErreur("Saisissez un nom pour la pièce jointe.");
    onValider(propre);
  };
  return (
    <Dialogue
      titre="Renommer la pièce jointe"
      onFermer={onAnnuler}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={onAnnuler}>
            Annuler
          </button>
          <button type="button" className="btn btn-primaire" onClick={valider}>
            Renommer
          </button>
        </>
      }
    >
      <ChampLibelle id={id} libelle="Nouveau nom">
        <input
          id={id}
          className="champ"
          value={nom}
          maxLength={120}
          onChange={(e) => {
            setNom(e.target.value);
            setErreur("");
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") valider();
          }}
        />
      </ChampLibelle>
      {erreur ? (
        <p className="erreur-champ" role="alert">
          {erreur}
        </p>
      ) : null}
    </Dialogue>
  );
}
