// Settings section: form display (input height, label gap) for this account and layout, encrypted
// backups, and the example records.
import { useEffect, useState, type ChangeEvent } from "react";
import { effacerExemples, genererExemples } from "../core";
import { BoutonFichier, ChampLibelle } from "../ui";
import {
  BORNES_ESPACEMENT,
  BORNES_HAUTEUR,
  lirePreferencesAffichage,
  modifierPreferencesAffichage,
  preferencesParDefaut,
} from "../ui/affichage";

const CURSEURS = [
  { cle: "hauteurChampPx", libelle: "Hauteur", bornes: BORNES_HAUTEUR },
  { cle: "espacementLibellePx", libelle: "Écart libellé", bornes: BORNES_ESPACEMENT },
] as const;

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export interface ProprietesSectionAffichage {
  idCompte: string;
  utilisateur: string;
  telephone: boolean;
  info: (texte: string) => void;
  erreur: (texte: string) => void;
  onDonneesModifiees: () => void;
  /** Opens the backup dialog: to export, or to restore the text of the chosen file. */
  onExporter: () => void;
  /** The chosen file itself: a backup with attachments is read a part at a time. */
  onRestaurer: (fichier: Blob) => void;
}

export function SectionAffichage(p: ProprietesSectionAffichage) {
  const { idCompte, telephone, info, erreur } = p;
  const [prefs, setPrefs] = useState(() => lirePreferencesAffichage(telephone, idCompte));
  const unite = telephone ? "dp" : "px";
  useEffect(() => {
    setPrefs(lirePreferencesAffichage(telephone, idCompte));
  }, [telephone, idCompte]);

  function changerAffichage(changement: Partial<typeof prefs>) {
    setPrefs(modifierPreferencesAffichage({ ...prefs, ...changement }, telephone, idCompte));
  }

  async function choisirFichierSauvegarde(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = "";
    if (!fichier) return;
    p.onRestaurer(fichier);
  }

  async function outilExemples(generer: boolean) {
    try {
      const n = generer ? await genererExemples(p.utilisateur) : await effacerExemples(p.utilisateur);
      p.onDonneesModifiees();
      info(
        generer ? `${n} exemples créés.` : `${n} exemples supprimés (vos fiches réelles sont préservées).`,
      );
    } catch (e) {
      erreur(texteErreur(e));
    }
  }

  return (
    <section id="parametres-affichage" className="carte pile protection-section">
      <h2>Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <div className="grille-saisie">
        {CURSEURS.map(({ cle, libelle, bornes }) => (
          <ChampLibelle
            key={`parametres-${cle}`}
            id={`parametres-${cle}`}
            libelle={`${libelle} (${prefs[cle]} ${unite})`}
          >
            <input
              id={`parametres-${cle}`}
              type="range"
              min={bornes.min}
              max={bornes.max}
              value={prefs[cle]}
              onChange={(e) => changerAffichage({ [cle]: Number(e.target.value) })}
            />
          </ChampLibelle>
        ))}
      </div>
      <div className="carte pile">
        <p className="carte-titre">Aperçu immédiat (mémorisé pour votre compte)</p>
        <ChampLibelle id="parametres-exemple-libelle" libelle="Exemple de libellé">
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
          />
        </ChampLibelle>
      </div>
      <div className="rangee">
        <button
          type="button"
          className="btn btn-secondaire"
          onClick={() => changerAffichage(preferencesParDefaut(telephone))}
        >
          {telephone ? "Rétablir par défaut (40 dp / 2 dp)" : "Rétablir les valeurs par défaut"}
        </button>
        <button type="button" className="btn btn-primaire" onClick={p.onExporter}>
          Exporter sauvegarde AES-256-GCM
        </button>
        <BoutonFichier
          libelleFichier="Restaurer sauvegarde"
          accept="application/json,.json"
          onChange={(e) => void choisirFichierSauvegarde(e)}
        >
          Restaurer sauvegarde
        </BoutonFichier>
        <button type="button" className="btn btn-secondaire" onClick={() => void outilExemples(true)}>
          Générer des exemples
        </button>
        <button type="button" className="btn btn-destructif" onClick={() => void outilExemples(false)}>
          Effacer les exemples
        </button>
      </div>
    </section>
  );
}
