// "Avis de révision du loyer": the A4 letter telling the tenant the new rent and the date it applies from,
// laid out by the documents' builder like the receipts, signed by the landlord.
import { dateDuJour, formaterMontant, valeurNumerique, type ValeursFiche } from "../core";
import { construireDocument, type LargeurTexte, type ProfilDocument } from "../documents";
import { designationBien, libelleBien, montantEnLettres, nomBailleur } from "../loyers";
import { texte } from "./compte";

export const TITRE_AVIS_REVISION = "Avis de révision du loyer";

type Bloc = Record<string, unknown>;

export interface AvisRevision {
  date: string;
  ancienLoyer: number;
  nouveauLoyer: number;
  /** The clause in words ("révision de 5 % tous les 2 ans à compter du 01/03/2025"); "" when unknown. */
  clause: string;
}

/** The revision a lease last had applied, as its letter tells it; null before any. */
export function derniereRevision(bail: ValeursFiche): AvisRevision | null {
  const date = texte(bail.revision_appliquee);
  if (!date) return null;
  return {
    date,
    ancienLoyer: valeurNumerique(bail.loyer_precedent),
    nouveauLoyer: valeurNumerique(bail.loyer_mensuel),
    clause: texte(bail.revision_clause),
  };
}

/** "Avis-revision-{N° bail}.pdf" with only safe characters. */
export function nomFichierAvisRevision(bail: ValeursFiche): string {
  return `Avis-revision-${texte(bail.numero_bail).replace(/[^A-Za-z0-9_-]+/g, "-") || "bail"}.pdf`;
}

export function definitionAvisRevision(
  bail: ValeursFiche,
  avis: AvisRevision,
  bien: ValeursFiche | undefined,
  structure: ProfilDocument,
  dateDocument: string = dateDuJour(),
  largeur?: LargeurTexte,
): Bloc {
  const devise = structure.devise || "FCFA";
  const montant = (v: number) => formaterMontant(v, devise);
  const charges = Math.max(0, valeurNumerique(bail.charges_mensuelles));
  const lignes = [
    ["Loyer mensuel actuel", montant(avis.ancienLoyer)],
    ["Nouveau loyer mensuel", montant(avis.nouveauLoyer)],
    ["Charges mensuelles (inchangées)", montant(charges)],
    ["Nouveau total mensuel", montant(avis.nouveauLoyer + charges)],
  ];
  const definition = construireDocument(
    {
      titre: TITRE_AVIS_REVISION,
      reference: texte(bail.numero_bail) || undefined,
      dateDocument,
      structure: { ...structure, devise },
      entetes: ["Rubrique", "Montant"],
      lignes,
      alignements: ["left", "right"],
      largeursColonnes: ["65%", "35%"],
      signable: true,
      orientation: "portrait",
    },
    largeur,
  );
  const lot = texte(bail.lot);
  const lieu = `${designationBien(bail.code_bien, bien)}${lot ? `, ${lot}` : ""}`;
  const adresse = texte(bien?.adresse_quartier);
  const bailleur = nomBailleur(structure) || texte(structure.nomOrganisme) || "Le bailleur";
  const identite = [
    ["Bail", `${texte(bail.numero_bail)} — depuis le ${texte(bail.date_debut) || "—"}`],
    ["Locataire", [texte(bail.locataire_nom), texte(bail.telephone)].filter(Boolean).join(" — ")],
    ["Bien", [bien ? libelleBien(bien) : texte(bail.code_bien), adresse].filter(Boolean).join(", ")],
    ["Lot / logement", lot || "—"],
    ["Bailleur", bailleur],
  ];
  const selon = avis.clause ? `Conformément à la clause de révision de votre bail (${avis.clause}), l` : "L";
  const texteAvis =
    `Madame, Monsieur ${texte(bail.locataire_nom)},\n\n` +
    `${selon}e loyer mensuel de ${lieu} passe de ${montant(avis.ancienLoyer)} à ${montant(avis.nouveauLoyer)} ` +
    `(${montantEnLettres(avis.nouveauLoyer, devise)}) à compter de l'échéance du ${avis.date}. ` +
    "Les loyers des échéances antérieures restent dus à leur ancien montant.";
  const blocs = [...(definition.content as Bloc[])];
  // After the title (band, header, rules, title): who and what, then the letter; the table follows.
  blocs.splice(
    4,
    0,
    {
      table: { widths: ["22%", "78%"], body: identite.map(([a, b]) => [{ text: a, bold: true }, b]) },
      layout: "noBorders",
      fontSize: 9.5,
      margin: [0, 0, 0, 10],
    },
    { text: texteAvis, fontSize: 10, lineHeight: 1.3, margin: [0, 0, 0, 12] },
  );
  return {
    ...definition,
    content: blocs,
    info: { title: TITRE_AVIS_REVISION, producer: "VANTRO Logivo Pro" },
  };
}
