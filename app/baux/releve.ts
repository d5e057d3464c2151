// "Relevé de compte" of a lease: an A4 statement (lease, tenant, property and lot, every receipt and payment
// with its date and mode, the running balance, the amount due today in figures and words), the WhatsApp text of
// the balance, and the reminder of a late tenant on the whole amount owed.
import { dateDuJour, formaterMontant, type ValeursFiche } from "../core";
import { construireDocument, type LargeurTexte, type ProfilDocument } from "../documents";
import { designationBien, libelleBien, montantEnLettres, nomBailleur } from "../loyers";
import type { CompteBail } from "./compte";
import { texte } from "./compte";

export const TITRE_RELEVE = "Relevé de compte";

type Bloc = Record<string, unknown>;

/** "Releve-{N° bail}.pdf" with only safe characters. */
export function nomFichierReleve(bail: ValeursFiche): string {
  return `Releve-${texte(bail.numero_bail).replace(/[^A-Za-z0-9_-]+/g, "-") || "bail"}.pdf`;
}

/** The sentence of what is due today: owed, credit, or nothing. */
export function phraseSolde(compte: CompteBail, devise: string): string {
  const du = compte.duAujourdhui;
  if (du > 0) return `Montant dû ce jour : ${formaterMontant(du, devise)} (${montantEnLettres(du, devise)}).`;
  if (du < 0)
    return `Aucun montant dû ce jour. Avance en votre faveur : ${formaterMontant(-du, devise)} (${montantEnLettres(-du, devise)}).`;
  return "Aucun montant dû ce jour : le compte est à jour.";
}

export function definitionReleve(
  bail: ValeursFiche,
  compte: CompteBail,
  bien: ValeursFiche | undefined,
  structure: ProfilDocument,
  dateDocument: string = dateDuJour(),
  largeur?: LargeurTexte,
): Bloc {
  const devise = structure.devise || "FCFA";
  const montant = (v: number) => (v ? formaterMontant(v, devise) : "");
  const solde = (v: number) =>
    v < 0 ? `${formaterMontant(-v, devise)} (avance)` : formaterMontant(v, devise);
  const definition = construireDocument(
    {
      titre: TITRE_RELEVE,
      reference: texte(bail.numero_bail) || undefined,
      dateDocument,
      structure: { ...structure, devise },
      entetes: ["Date", "Opération", "Mode", "Dû", "Payé", "Solde"],
      lignes: compte.lignes.map((l) => [
        l.date || "—",
        l.libelle,
        l.mode || "—",
        montant(l.du),
        montant(l.paye),
        solde(l.solde),
      ]),
      ligneTotaux: [
        "",
        "Totaux",
        "",
        formaterMontant(compte.du, devise),
        formaterMontant(compte.paye, devise),
        solde(compte.solde),
      ],
      alignements: ["left", "left", "left", "right", "right", "right"],
      largeursColonnes: ["13%", "35%", "14%", "12%", "12%", "14%"],
      signable: true,
      orientation: "portrait",
    },
    largeur,
  );
  const lot = texte(bail.lot);
  const lieu = bien ? libelleBien(bien) : texte(bail.code_bien);
  const adresse = texte(bien?.adresse_quartier);
  const fin = texte(bail.date_fin);
  const identite = [
    [
      "Bail",
      `${texte(bail.numero_bail)} — du ${texte(bail.date_debut) || "—"}${fin ? ` au ${fin}` : " (durée indéterminée)"} — ${texte(bail.statut)}`,
    ],
    ["Locataire", [texte(bail.locataire_nom), texte(bail.telephone)].filter(Boolean).join(" — ")],
    ["Bien", [lieu, adresse].filter(Boolean).join(", ")],
    ["Lot / logement", lot || "—"],
    ["Bailleur", nomBailleur(structure) || texte(structure.nomOrganisme) || "—"],
  ];
  const blocs = [...(definition.content as Bloc[])];
  // After the title (band, header, rules, title), before the table; the balance right after the table.
  blocs.splice(4, 0, {
    table: { widths: ["22%", "78%"], body: identite.map(([a, b]) => [{ text: a, bold: true }, b]) },
    layout: "noBorders",
    fontSize: 9.5,
    margin: [0, 0, 0, 10],
  });
  blocs.splice(6, 0, {
    text: phraseSolde(compte, devise),
    bold: true,
    fontSize: 10.5,
    margin: [0, 12, 0, 0],
  });
  return { ...definition, content: blocs };
}

/** The balance for the tenant's WhatsApp. */
export function texteSoldeWhatsApp(
  bail: ValeursFiche,
  compte: CompteBail,
  bien: ValeursFiche | undefined,
  structure: ProfilDocument,
  dateDocument: string = dateDuJour(),
): string {
  const devise = structure.devise || "FCFA";
  const lot = texte(bail.lot);
  const lieu = `${designationBien(bail.code_bien, bien)}${lot ? `, ${lot}` : ""}`;
  const bailleur = nomBailleur(structure) || texte(structure.nomOrganisme);
  return [
    `Bonjour ${texte(bail.locataire_nom)},`,
    "",
    `Voici le relevé de votre compte locataire au ${dateDocument} (bail ${texte(bail.numero_bail)}, ${lieu}) :`,
    `- Total facturé : ${formaterMontant(compte.du, devise)}`,
    `- Total réglé : ${formaterMontant(compte.paye, devise)}`,
    phraseSolde(compte, devise),
    "",
    "Cordialement,",
    ...(bailleur ? [bailleur] : []),
  ].join("\n");
}

/** The reminder of a late tenant: the whole amount owed across months, since the oldest unpaid due date. */
export function texteRelanceBail(
  bail: ValeursFiche,
  compte: CompteBail,
  bien: ValeursFiche | undefined,
  structure: ProfilDocument,
): string {
  const devise = structure.devise || "FCFA";
  const lot = texte(bail.lot);
  const lieu = `${designationBien(bail.code_bien, bien)}${lot ? `, ${lot}` : ""}`;
  const organisme = texte(structure.nomOrganisme);
  const bailleur = nomBailleur(structure) || organisme;
  const depuis = compte.plusAncienneEcheance ? ` depuis l'échéance du ${compte.plusAncienneEcheance}` : "";
  return [
    `Bonjour ${texte(bail.locataire_nom)},`,
    "",
    `Sauf erreur de notre part, votre compte locataire pour ${lieu} présente un solde impayé${depuis} : il reste ${formaterMontant(Math.max(0, compte.duAujourdhui), devise)} à payer (${montantEnLettres(Math.max(0, compte.duAujourdhui), devise)}).`,
    "Nous vous remercions de bien vouloir régulariser ce montant dans les meilleurs délais. Si le paiement a été fait entre-temps, merci de ne pas tenir compte de ce message.",
    "",
    "Cordialement,",
    ...(bailleur ? [bailleur] : []),
    ...(organisme && organisme !== bailleur ? [organisme] : []),
  ].join("\n");
}
