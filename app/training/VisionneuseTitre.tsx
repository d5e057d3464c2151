// On-screen sheet of a certificate or of the diploma, with its PDF download.
import { EDITEUR } from "../ui/marque";
import { Dialogue, Icone } from "../ui";
import { IMAGES_EDITEUR } from "./medias";
import { declarationEcran, enTeteViewer, faitA, intituleTitre, type TitreOfficiel } from "./titres";

export interface ProprietesVisionneuseTitre {
  titre: TitreOfficiel;
  enCours: boolean;
  onFermer: () => void;
  onTelecharger: () => void;
}

/** The signatory's block, shared by the sheet and the about screen's publisher card. */
export function BlocSignataire({ avant }: { avant?: string }) {
  return (
    <div className="bloc-signataire">
      {avant ? <p className="signataire-lieu">{avant}</p> : null}
      <p className="signataire-pour">POUR {EDITEUR.nom}</p>
      <p className="signataire-titre">{EDITEUR.signataireTitre}</p>
      <div className="signataire-images">
        <img
          className="signataire-signature"
          src={IMAGES_EDITEUR.signature.url}
          alt="Signature officielle VANTRO"
        />
        <img className="signataire-cachet" src={IMAGES_EDITEUR.cachet.url} alt="Cachet officiel VANTRO" />
      </div>
      <hr className="signataire-regle" />
      <p className="signataire-nom">{EDITEUR.signataireNom}</p>
    </div>
  );
}

export function VisionneuseTitre({ titre, enCours, onFermer, onTelecharger }: ProprietesVisionneuseTitre) {
  return (
    <Dialogue
      titre={enTeteViewer(titre)}
      nomAccessible="Titre officiel VANTRO"
      onFermer={onFermer}
      large
      className="visionneuse-titre"
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={onFermer}>
            Fermer
          </button>
          <button type="button" className="btn btn-primaire" disabled={enCours} onClick={onTelecharger}>
            <Icone nom="exporter" />
            Télécharger en PDF officiel
          </button>
        </>
      }
    >
      <article className="titre-feuille">
        <div className="titre-bande" aria-hidden="true" />
        <header className="titre-entete">
          <div className="titre-emetteur">
            <p className="titre-emetteur-nom">{EDITEUR.nom}</p>
            <p className="titre-slogan">{EDITEUR.slogan}</p>
            <p className="titre-contact">{EDITEUR.numeroSupport}</p>
          </div>
          <img className="titre-logo" src={IMAGES_EDITEUR.logo.url} alt="Logo officiel VANTRO" />
          <div className="titre-references">
            <p>Réf. : {titre.reference}</p>
            <p>Réussite : {titre.dateReussite}</p>
            <p>Délivré le : {titre.dateDelivrance}</p>
          </div>
        </header>
        <p className="titre-intitule">{intituleTitre(titre)}</p>
        <p className="titre-apprenant">{titre.apprenant}</p>
        <p className="titre-declaration">{declarationEcran(titre)}</p>
        <div className="titre-signature">
          <BlocSignataire avant={faitA(titre)} />
        </div>
      </article>
    </Dialogue>
  );
}
