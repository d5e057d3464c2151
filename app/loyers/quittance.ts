// The rent receipt: "Quittance de loyer" when nothing is left, "Reçu de paiement partiel" otherwise. One A4
// portrait page through the document builder (band, profile header, title, table, signature block); the
// private notes of the receipt are never printed.
import { dateDuJour, formaterMontant, qrSvg, valeurNumerique, type ValeursFiche, texte } from "../core";
// The builder's own files, not the documents' index: these rules stay free of React and style sheets.
import {
  construireDocument,
  type LargeurTexte,
  type ProfilDocument,
  type RequeteDocument,
} from "../documents";
import { bienDuCode, libelleBien } from "./biens";
import { arriere, totalDu } from "./encaissement";
import { montantEnLettres } from "./enLettres";
import { nomBailleur } from "./relance";

type Bloc = Record<string, unknown>;

export const TITRE_QUITTANCE = "Quittance de loyer";
export const TITRE_RECU_PARTIEL = "Reçu de paiement partiel";

export function estSoldee(f: ValeursFiche): boolean {
  return totalDu(f) > 0 && arriere(f) === 0;
}

/** The document a receipt calls for: none until something was received. */
export function titreDocumentLoyer(f: ValeursFiche): string | null {
  if (valeurNumerique(f.montant_verse) <= 0) return null;
  return arriere(f) === 0 ? TITRE_QUITTANCE : TITRE_RECU_PARTIEL;
}

/**
 * The generic record sheet of a rental is an internal data sheet: its title and mention say so, so that it is
 * never taken for the tenant's receipt.
 */
export function enteteFicheLoyer(f: ValeursFiche): { titre: string; mention: string } {
  const ref = texte(f.reference_loyer) || texte(f.id).slice(0, 8);
  return { titre: `Fiche de suivi — quittance ${ref}`, mention: MENTION_FICHE_INTERNE };
}

export const MENTION_FICHE_INTERNE = "Document interne, ne vaut pas quittance";

/** "Quittance-{N° quittance}.pdf" or "Recu-partiel-{N° quittance}.pdf", with only safe characters. */
export function nomFichierQuittance(f: ValeursFiche): string {
  const numero = texte(f.reference_loyer).replace(/[^A-Za-z0-9_-]+/g, "-") || "sans-numero";
  return `${arriere(f) === 0 ? "Quittance" : "Recu-partiel"}-${numero}.pdf`;
}

export interface PageQuittance {
  requete: RequeteDocument;
  /** The sentence above the table that states what was received. */
  attestation: string;
  /** The check code and the QR code's text, once the receipt is journaled on this device. */
  verification?: { code: string; texteQr: string };
}

/** Side of the printed QR code, in points (about 3.2 cm: read from paper by any phone). */
const COTE_QR = 92;

/** The QR code beside its check code, at the foot of the receipt. */
function blocVerification(v: NonNullable<PageQuittance["verification"]>): Bloc {
  return {
    columns: [
      { svg: qrSvg(v.texteQr, COTE_QR), width: COTE_QR },
      {
        width: "*",
        margin: [10, 14, 0, 0],
        stack: [
          { text: `Code de vérification : ${v.code}`, bold: true, fontSize: 10.5 },
          {
            text: "Le bailleur confirme ce reçu, son montant et sa date avec ce code (« Vérifier un reçu ») ; un reçu dont le montant a été modifié est refusé.",
            fontSize: 8.5,
            color: "#555555",
            margin: [0, 4, 0, 0],
          },
        ],
      },
    ],
    unbreakable: true,
    margin: [0, 14, 0, 0],
  };
}

export function pageQuittance(
  f: ValeursFiche,
  biens: readonly ValeursFiche[] | undefined,
  structure: ProfilDocument & { paysCode?: string },
  dateDocument: string = dateDuJour(),
): PageQuittance {
  const devise = structure.devise || "FCFA";
  const montant = (v: number) => formaterMontant(v, devise);
  const bien = bienDuCode(f.code_bien, biens);
  const recu = valeurNumerique(f.montant_verse);
  const reste = arriere(f);
  const partiel = reste > 0;
  const lettres = montantEnLettres(recu, devise);
  const bailleur = nomBailleur(structure) || "Le bailleur";
  const organisme = texte(structure.nomOrganisme);
  const libelle = bien ? libelleBien(bien) : texte(f.code_bien);
  const adresse = texte(bien?.adresse_quartier);
  const periode = texte(f.periode_loyer);
  const lignes: [string, string][] = [
    ["Bailleur", organisme && organisme !== bailleur ? `${bailleur} — ${organisme}` : bailleur],
    ["Locataire", [texte(f.locataire_nom), texte(f.telephone)].filter(Boolean).join(" — ")],
    ["Bien loué", libelle],
    ["Adresse du bien", adresse || "—"],
    ["Période", periode || "—"],
    ["Échéance", texte(f.date_echeance) || "—"],
    ["Loyer mensuel", montant(valeurNumerique(f.prix_unitaire))],
    ["Mois facturés", String(valeurNumerique(f.quantite))],
    ["Total dû", montant(totalDu(f))],
    ["Montant reçu", montant(recu)],
    ["Montant reçu en lettres", lettres],
  ];
  if (partiel) lignes.push(["Reste à payer", montant(reste)]);
  const paiement = [texte(f.date_encaissement), texte(f.mode_encaissement)].filter(Boolean).join(" — ");
  if (paiement) lignes.push(["Dernier paiement", paiement]);
  const lieu = adresse ? `${libelle}, ${adresse}` : libelle;
  const attestation = partiel
    ? `${bailleur} déclare avoir reçu de ${texte(f.locataire_nom)} la somme de ${lettres} (${montant(recu)}) à valoir sur le loyer de ${periode} du bien ${lieu}. Il reste ${montant(reste)} à payer ; ce reçu ne vaut pas quittance.`
    : `${bailleur} déclare avoir reçu de ${texte(f.locataire_nom)} la somme de ${lettres} (${montant(recu)}) au titre du loyer de ${periode} du bien ${lieu}, et lui en donne quittance, sous réserve de tous droits.`;
  return {
    attestation,
    requete: {
      titre: partiel ? TITRE_RECU_PARTIEL : TITRE_QUITTANCE,
      reference: texte(f.reference_loyer) || undefined,
      dateDocument,
      structure: { ...structure, devise },
      entetes: ["Rubrique", "Information"],
      lignes,
      alignements: ["left", "left"],
      largeursColonnes: ["34%", "66%"],
      signable: true,
      orientation: "portrait",
    },
  };
}

/** One page per receipt, in one layout: each receipt's page as the builder lays it out, its statement above the table. */
export function definitionQuittances(pages: readonly PageQuittance[], largeur?: LargeurTexte): Bloc {
  let definition: Bloc | undefined;
  const contenu: Bloc[] = [];
  pages.forEach((p, i) => {
    const d = construireDocument(p.requete, largeur) as Bloc;
    definition ??= d;
    const blocs = [...(d.content as Bloc[])];
    // After the title (band, header, rules, title), before the table.
    blocs.splice(4, 0, { text: p.attestation, fontSize: 10, lineHeight: 1.3, margin: [0, 0, 0, 12] });
    if (p.verification) blocs.push(blocVerification(p.verification));
    if (i > 0) blocs[0] = { ...blocs[0], pageBreak: "before" };
    contenu.push(...blocs);
  });
  if (!definition) throw new Error("Aucune quittance à imprimer.");
  const titre = pages.length === 1 ? pages[0].requete.titre : "Quittances de loyer";
  return { ...definition, content: contenu, info: { title: titre, producer: "VANTRO Logivo Pro" } };
}
