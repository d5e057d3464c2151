// Settings section: who issues the documents (organisation, country and currency, signatory, header).
import { appliquerPays, type Structure } from "../core";
import { ListePays } from "../protection";
import { ChampLibelle } from "../ui";

const CHAMPS_TEXTE: {
  cle: "nomOrganisme" | "villeSignature" | "signataireFonction" | "signataireNom";
  libelle: string;
}[] = [
  { cle: "villeSignature", libelle: "Ville signature" },
  { cle: "signataireFonction", libelle: "Fonction" },
  { cle: "signataireNom", libelle: "Signataire" },
];

export interface ProprietesSectionIdentite {
  structure: Structure;
  modifier: (changement: Partial<Structure> | ((s: Structure) => Structure)) => unknown;
  onEnregistrer: () => void;
}

export function SectionIdentite({ structure, modifier, onEnregistrer }: ProprietesSectionIdentite) {
  return (
    <section id="parametres-identite" className="carte protection-section">
      <form
        className="pile"
        aria-labelledby="parametres-identite-titre"
        onSubmit={(e) => {
          e.preventDefault();
          onEnregistrer();
        }}
      >
        <h2 id="parametres-identite-titre">Identité de votre entreprise et documents A4</h2>
        <div className="grille-saisie">
          <ChampLibelle id="parametres-nom" libelle="Entreprise *">
            <input
              id="parametres-nom"
              className="champ"
              type="text"
              value={structure.nomOrganisme}
              onChange={(e) => modifier({ nomOrganisme: e.target.value })}
            />
          </ChampLibelle>
          <ChampLibelle id="parametres-pays" libelle="Pays & devise">
            <ListePays
              id="parametres-pays"
              valeur={structure.paysCode}
              onChange={(code) => modifier((s) => appliquerPays(s, code))}
            />
          </ChampLibelle>
          {CHAMPS_TEXTE.map(({ cle, libelle }) => (
            <ChampLibelle key={`parametres-${cle}`} id={`parametres-${cle}`} libelle={libelle}>
              <input
                id={`parametres-${cle}`}
                className="champ"
                type="text"
                value={structure[cle]}
                onChange={(e) => modifier({ [cle]: e.target.value })}
              />
            </ChampLibelle>
          ))}
        </div>
        <ChampLibelle id="parametres-mentions" libelle="Mentions en-tête A4">
          <textarea
            id="parametres-mentions"
            className="champ"
            rows={3}
            value={structure.mentionsDroite}
            onChange={(e) => modifier({ mentionsDroite: e.target.value })}
          />
        </ChampLibelle>
        <div>
          <button type="submit" className="btn btn-primaire">
            Enregistrer l'identité
          </button>
        </div>
      </form>
    </section>
  );
}
