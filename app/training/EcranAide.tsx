// Offline help: a getting-started topic, then one topic per module generated from the catalogue.
import { useState } from "react";
import type { DefinitionModule } from "../core";
import { EDITEUR, NOM_APPLICATION } from "../ui/marque";
import { Icone } from "../ui";
import {
  etapeChamps,
  GUIDES,
  ID_PRISE_EN_MAIN,
  rechercherAide,
  sujetModule,
  texteSujetModule,
  type Guide,
} from "./aide";
import "./formation.css";

export interface ProprietesEcranAide {
  modules: readonly DefinitionModule[];
  onOuvrirModule: (moduleId: string) => void;
  onOuvrirFormation: () => void;
}

function PriseEnMain() {
  return (
    <div className="pile">
      <article className="carte">
        <h2 className="carte-titre">1. Travail 100 % hors ligne et données locales</h2>
        <p>
          Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est
          requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
        </p>
      </article>
      <article className="carte">
        <h2 className="carte-titre">2. Sauvegardes chiffrées et sécurité</h2>
        <p>
          Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée AES-256-GCM
          protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans
          la barre supérieure.
        </p>
      </article>
    </div>
  );
}

function CarteGuide({ guide }: { guide: Guide }) {
  return (
    <article className="carte pile" aria-labelledby={`aide-${guide.id}`}>
      <h2 className="carte-titre" id={`aide-${guide.id}`}>
        {guide.titre}
      </h2>
      <ol className="etapes-aide">
        {guide.etapes.map((e) => (
          <li key={e}>{e}</li>
        ))}
      </ol>
    </article>
  );
}

function SujetModule({ module, onOuvrir }: { module: DefinitionModule; onOuvrir: () => void }) {
  const s = sujetModule(module);
  return (
    <article className="carte pile">
      <h2 className="carte-titre">{s.titre}</h2>
      <p>
        Objet géré : <strong>{s.objet}</strong> · Document associé : <strong>{s.document}</strong>.
      </p>
      <ol className="etapes-aide">
        <li>
          Touchez le bouton carré « + » en haut à droite de la liste pour ouvrir le formulaire de création.
        </li>
        <li>{etapeChamps(s)}</li>
        <li>
          Cliquez sur <strong>Ouvrir</strong> sur n'importe quelle ligne pour consulter la fiche complète,
          modifier, partager sur WhatsApp, afficher l'<strong>Aperçu A4</strong>, <strong>Imprimer</strong> ou{" "}
          <strong>Exporter en PDF</strong>.
        </li>
        <li>
          Utilisez <strong>Fiche vierge</strong> pour imprimer un relevé papier à remplir sur le terrain puis
          reporter sans doublon, ou <strong>CSV</strong> pour exporter / importer vos tableaux.
        </li>
      </ol>
      <div className="rangee">
        <button type="button" className="btn btn-primaire" onClick={onOuvrir}>
          <Icone nom={module.icone} />
          Ouvrir {module.nom}
        </button>
      </div>
    </article>
  );
}

export function EcranAide({ modules, onOuvrirModule, onOuvrirFormation }: ProprietesEcranAide) {
  // Not kept across visits: the screen always opens on the getting-started topic.
  const [sujet, setSujet] = useState(ID_PRISE_EN_MAIN);
  const [recherche, setRecherche] = useState("");
  const module = modules.find((m) => m.id === sujet);
  const guide = GUIDES.find((g) => g.id === sujet);
  const enRecherche = recherche.trim() !== "";
  const guidesTrouves = rechercherAide(GUIDES, (g) => [g.sujet, g.titre, ...g.etapes].join(" "), recherche);
  const modulesTrouves = rechercherAide(modules, texteSujetModule, recherche);
  const bouton = (id: string, libelle: string, icone?: string) => (
    <button
      key={id}
      type="button"
      className={sujet === id ? "btn btn-primaire" : "btn btn-secondaire"}
      aria-pressed={sujet === id}
      onClick={() => {
        setSujet(id);
        setRecherche("");
      }}
    >
      {icone ? <Icone nom={icone} /> : null}
      {libelle}
    </button>
  );
  return (
    <section className="ecran-aide pile" aria-labelledby="titre-aide">
      <h2 id="titre-aide">Aide interactive hors ligne — {NOM_APPLICATION}</h2>
      <p className="muet">
        Guide pas-à-pas disponible sans Internet · Assistance WhatsApp :{" "}
        <strong>{EDITEUR.numeroSupport}</strong>
      </p>
      <div className="rangee">
        <button type="button" className="btn btn-primaire" onClick={onOuvrirFormation}>
          <Icone nom="formation" />
          Ouvrir la Formation
        </button>
      </div>
      <div className="rangee sujets-aide" role="group" aria-label="Sujets d'aide">
        {bouton(ID_PRISE_EN_MAIN, "Prise en main")}
        {GUIDES.map((g) => bouton(g.id, g.sujet))}
        {modules.map((m) => bouton(m.id, m.nomCourt ?? m.nom, m.icone))}
      </div>
      <input
        type="search"
        className="champ"
        aria-label="Rechercher dans l'aide"
        placeholder="Rechercher dans l'aide (encaisser, quittance, Wi-Fi…)"
        value={recherche}
        onChange={(e) => setRecherche(e.target.value)}
      />
      {enRecherche ? (
        <div className="pile" role="region" aria-label="Résultats de la recherche">
          {guidesTrouves.map((g) => (
            <CarteGuide key={g.id} guide={g} />
          ))}
          {modulesTrouves.map((m) => (
            <SujetModule key={m.id} module={m} onOuvrir={() => onOuvrirModule(m.id)} />
          ))}
          {guidesTrouves.length + modulesTrouves.length === 0 ? (
            <p className="muet">{`Aucun sujet d'aide ne correspond à « ${recherche.trim()} ».`}</p>
          ) : null}
        </div>
      ) : module ? (
        <SujetModule module={module} onOuvrir={() => onOuvrirModule(module.id)} />
      ) : guide ? (
        <CarteGuide guide={guide} />
      ) : (
        <PriseEnMain />
      )}
    </section>
  );
}
