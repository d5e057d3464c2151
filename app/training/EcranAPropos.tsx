// About screen: the product's identity and its publisher's card.
import { srcMedia } from "../ui";
import { EDITEUR, NOM_APPLICATION, VERSION_APPLICATION } from "../ui/marque";
import { IMAGES_EDITEUR } from "./medias";
import { BlocSignataire } from "./VisionneuseTitre";
import "./formation.css";

export const TEXTE_OBJET_PRODUIT = `${NOM_APPLICATION} : Gestion souveraine et 100 % hors ligne d'un patrimoine immobilier personnel (maisons, appartements, studios, locaux commerciaux) — inventaire des biens et titres fonciers, baux et encaissement des loyers avec quittances, travaux et entretien avec artisans, impôts fonciers et assurances, trésorerie et rentabilité nette.`;

export function EcranAPropos() {
  return (
    <section className="ecran-apropos pile" aria-labelledby="titre-apropos">
      <div className="rangee apropos-entete">
        <img
          className="apropos-icone"
          src={srcMedia("/medias/logos/logo-vantro.svg")}
          alt={`Icône ${NOM_APPLICATION}`}
        />
        <span className="apropos-plaque">
          <img src={IMAGES_EDITEUR.logo.url} alt="Logo officiel VANTRO" />
        </span>
        <div>
          <h2 id="titre-apropos">À propos — {NOM_APPLICATION}</h2>
          <p className="muet">Version publique {VERSION_APPLICATION}</p>
        </div>
      </div>
      <p>{TEXTE_OBJET_PRODUIT}</p>
      <p className="apropos-faits">
        <strong>Version publique :</strong> {VERSION_APPLICATION}
        <br />
        <strong>Assistance officielle VANTRO (WhatsApp) :</strong> {EDITEUR.numeroSupport}
        <br />
        <strong>Portail officiel :</strong> {EDITEUR.adresseWeb}
      </p>
      <hr className="apropos-separateur" />
      <article className="carte-editeur" aria-label="Éditeur officiel">
        <p className="editeur-legende">Éditeur officiel</p>
        <p className="editeur-slogan">{EDITEUR.slogan}</p>
        <BlocSignataire />
      </article>
    </section>
  );
}
