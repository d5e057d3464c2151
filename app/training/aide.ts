// Topics of the offline help: a fixed getting-started topic, then one per module generated from the
// catalogue, so the help follows any change of a module's fields or documents.
import type { DefinitionModule } from "../core";
import { libellesObligatoires, nomPremierDocument } from "./questions";

export const ID_PRISE_EN_MAIN = "prise-en-main";

export interface SujetModule {
  moduleId: string;
  titre: string;
  objet: string;
  document: string;
  /** Labels named by the second step. */
  champs: string[];
}

/** What a module's help topic says: its required fields, else its first four fields. */
export function sujetModule(module: DefinitionModule): SujetModule {
  const obligatoires = libellesObligatoires(module);
  return {
    moduleId: module.id,
    titre: `Module : ${module.nom}`,
    objet: module.objetCentral,
    document: nomPremierDocument(module) ?? "Document A4",
    champs: obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4).map((c) => c.libelle),
  };
}

export const etapeChamps = (s: SujetModule) => `Renseignez les champs obligatoires : ${s.champs.join(", ")}.`;

/** A guide of the help: a few numbered steps that name the buttons exactly as the screens show them. */
export interface Guide {
  id: string;
  /** The topic button's text. */
  sujet: string;
  titre: string;
  etapes: string[];
}

// The landlord's first month, the cockpit and the team in the field: with these a first month needs no guess.
export const GUIDES: readonly Guide[] = [
  {
    id: "cycle-mois",
    sujet: "Le mois des loyers",
    titre: "Le cycle du mois : préparer, encaisser, remettre les quittances, relancer",
    etapes: [
      "Préparer le mois : dans « Locations, baux et loyers », touchez « Préparer les quittances du mois », choisissez le mois puis « Créer les quittances ». Chaque bien loué reçoit sa quittance « À encaisser ».",
      "Enregistrer les paiements : sur la ligne de la quittance ou sur sa fiche, touchez « Encaisser », vérifiez le montant (par exemple « 50 000 »), la date et le mode de règlement, puis « Encaisser ». Un paiement partiel laisse le reste à payer sur la quittance.",
      "Remettre les quittances : sur la fiche d'une quittance payée, « Quittance de loyer » enregistre le PDF à remettre au locataire (« Reçu de paiement partiel » tant qu'il reste un solde). « Quittances du mois (PDF) » les réunit dans un seul fichier. L'« Aperçu » d'une fiche n'est qu'une fiche de suivi interne, qui ne vaut pas quittance.",
      "Relancer les retards : une quittance en retard montre « Relancer », qui prépare le message WhatsApp de rappel au locataire.",
    ],
  },
  {
    id: "cockpit",
    sujet: "Cockpit",
    titre: "Le cockpit : les chiffres du mois et la rentabilité de vos biens",
    etapes: [
      "Sur le « Tableau de bord », la section « Ce mois-ci » donne les « Loyers attendus », les « Loyers encaissés », les « Impayés » et les « Biens vacants ».",
      "La liste « Locataires en retard » ouvre la quittance concernée ou la relance directement avec « Relancer » ; « Prochaines échéances (30 jours) » annonce les loyers, travaux et taxes à venir, ainsi que les fins de bail 60 jours avant ; les révisions de loyer y sont regroupées sous « Révisions à venir », 60 jours avant leur date.",
      "« Rentabilité par bien » calcule pour l'année le résultat net et le rendement de chaque bien, à enregistrer avec « Exporter PDF » ou « CSV ».",
    ],
  },
  {
    id: "equipe-terrain",
    sujet: "Équipe sur le terrain",
    titre: "L'équipe sur le terrain : gestionnaires et collaborateurs sur le même Wi-Fi",
    etapes: [
      "Dans « Équipe & Wi-Fi », remplissez la fiche du collaborateur puis touchez « Créer collaborateur & invitation 15 min » ; envoyez-lui le code avec « Envoyer sur WhatsApp ».",
      "Touchez « Activer le partage Wi-Fi local » : sur le même Wi-Fi, le téléphone du collaborateur ouvre l'adresse affichée, saisit le code puis « Valider le code d'invitation », et choisit son mot de passe et son PIN personnels.",
      "Ce que le collaborateur saisit arrive sur cet appareil, qui reste la référence. « Arrêter le partage Wi-Fi » coupe l'accès à la fin de la journée.",
    ],
  },
];

const sansAccents = (t: string) =>
  t
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    // "wifi" finds "Wi-Fi".
    .replace(/-/g, "")
    .toLowerCase();

/** Topics whose text holds every word of the query, accents and case ignored. */
export function rechercherAide<T>(sujets: readonly T[], texteDe: (s: T) => string, requete: string): T[] {
  const mots = sansAccents(requete).split(/\s+/).filter(Boolean);
  if (mots.length === 0) return [...sujets];
  return sujets.filter((s) => {
    const texte = sansAccents(texteDe(s));
    return mots.every((m) => texte.includes(m));
  });
}

/** All the text of a module's topic, for the search. */
export function texteSujetModule(module: DefinitionModule): string {
  const s = sujetModule(module);
  return [s.titre, module.nom, module.nomCourt ?? "", s.objet, s.document, etapeChamps(s)].join(" ");
}
