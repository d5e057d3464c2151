// Settings section: the logo, signature and stamp put on A4 documents. Each change is saved at once.
import type { ChangeEvent } from "react";
import type { Structure } from "../core";
import { lireImageDataUrl, MESSAGE_IMAGE_ILLISIBLE } from "../protection";
import { BoutonFichier } from "../ui";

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

export interface ProprietesSectionVisuels {
  structure: Structure;
  /** Saves this one change over the saved profile, then says `texte` (the profile's message otherwise). */
  stocker: (changement: Partial<Structure>, texte?: string) => Promise<void>;
  erreur: (texte: string) => void;
}

export function SectionVisuels({ structure, stocker, erreur }: ProprietesSectionVisuels) {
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

  return (
    <section id="parametres-visuels" className="carte pile protection-section">
      <h2>Logo, signature et cachet client sur vos documents A4</h2>
      {VISUELS.map((v) => (
        <div key={v.cle} className="rangee">
          <BoutonFichier
            libelleFichier={v.bouton}
            accept="image/png,image/jpeg,image/webp"
            onChange={(e) => void importerImage(v, e)}
          >
            {v.bouton}
          </BoutonFichier>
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
  );
}
