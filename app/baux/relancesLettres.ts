// What each stage says: the WhatsApp text of every stage, and the A4 letters of the two that have one
// ("Avis d'échéance" and "Mise en demeure"), laid out by the document builder with the landlord's header
// and signature block.
import { cleTriDate, dateDuJour, formaterMontant, type ValeursFiche } from "../core";
import { construireDocument, type LargeurTexte, type ProfilDocument } from "../documents";
import { designationBien, libelleBien, montantEnLettres, nomBailleur } from "../loyers";
import { totalQuittance, texte } from "./compte";
import { texteRelanceBail } from "./releve";
import { LIBELLES_ETAPES, type Etape, type EtapeDue } from "./relances";

type Bloc = Record<string, unknown>;

export const TITRES_LETTRES: Partial<Record<Etape, string>> = {
  avis: "Avis d'échéance",
  miseEnDemeure: "Mise en demeure",
};

/** "Avis-echeance-{N° bail}-{AAAA-MM-JJ}.pdf" or "Mise-en-demeure-…", with only safe characters. */
export function nomFichierLettre(e: Pick<EtapeDue, "etape" | "bail">, dateDocument: string): string {
  const prefixe = e.etape === "avis" ? "Avis-echeance" : "Mise-en-demeure";
  const bail = texte(e.bail.numero_bail).replace(/[^A-Za-z0-9_-]+/g, "-") || "bail";
  return `${prefixe}-${bail}-${cleTriDate(dateDocument)}.pdf`;
}

/** "JJ/MM/AAAA" n days after a "JJ/MM/AAAA" date. */
export function dateApres(date: string, jours: number): string {
  const [j, m, a] = date.split("/").map(Number);
  return dateDuJour(new Date(a, m - 1, j + jours));
}

function lieuDuBail(bail: ValeursFiche, bien: ValeursFiche | undefined): string {
  const lot = texte(bail.lot);
  return `${designationBien(bail.code_bien, bien)}${lot ? `, ${lot}` : ""}`;
}

/** The receipts still unpaid at the time of the letter: period, due date, amount, paid, left. */
function lignesImpayes(e: EtapeDue, devise: string, aujourdhui: string): string[][] {
  return e.compte.quittances
    .filter((q) => {
      const ech = cleTriDate(texte(q.date_echeance));
      return (e.compte.regle.get(texte(q.id)) ?? 0) < totalQuittance(q) && ech <= aujourdhui;
    })
    .map((q) => {
      const total = totalQuittance(q);
      const regle = e.compte.regle.get(texte(q.id)) ?? 0;
      return [
        texte(q.periode_loyer) || "—",
        texte(q.date_echeance) || "—",
        formaterMontant(total, devise),
        formaterMontant(regle, devise),
        formaterMontant(total - regle, devise),
      ];
    });
}

export interface OptionsLettre {
  structure: ProfilDocument;
  bien: ValeursFiche | undefined;
  /** Days a formal notice gives to pay. */
  delaiAccorde: number;
  dateDocument?: string;
}

/** The WhatsApp text of a stage, to the tenant's number. */
export function texteEtape(e: EtapeDue, o: OptionsLettre): string {
  const devise = o.structure.devise || "FCFA";
  const date = o.dateDocument ?? dateDuJour();
  const lieu = lieuDuBail(e.bail, o.bien);
  const somme = `${formaterMontant(e.montant, devise)} (${montantEnLettres(e.montant, devise)})`;
  const bailleur = nomBailleur(o.structure) || texte(o.structure.nomOrganisme);
  const fin = ["", "Cordialement,", ...(bailleur ? [bailleur] : [])];
  const bonjour = [`Bonjour ${texte(e.bail.locataire_nom)},`, ""];
  switch (e.etape) {
    case "avis":
      return [
        ...bonjour,
        `Avis d'échéance : le loyer de ${lieu} (bail ${texte(e.bail.numero_bail)}) arrive à échéance le ${e.echeance}. Montant à régler à cette date : ${somme}.`,
        "Si vous avez déjà réglé, merci de ne pas tenir compte de ce message.",
        ...fin,
      ].join("\n");
    case "relance":
      return texteRelanceBail(e.bail, e.compte, o.bien, o.structure);
    case "seconde":
      return [
        ...bonjour,
        `Seconde relance : malgré notre précédent rappel, votre compte locataire pour ${lieu} reste impayé depuis l'échéance du ${e.echeance}. Il reste ${somme} à payer.`,
        `Nous vous demandons de régler ce montant sans délai, au plus tard le ${dateApres(date, o.delaiAccorde)}, ou de nous contacter pour convenir d'un règlement.`,
        ...fin,
      ].join("\n");
    case "miseEnDemeure":
      return [
        ...bonjour,
        `Mise en demeure : malgré nos relances, la somme de ${somme} reste due pour ${lieu} depuis l'échéance du ${e.echeance}.`,
        `Nous vous mettons en demeure de la régler au plus tard le ${dateApres(date, o.delaiAccorde)}. La lettre de mise en demeure vous est remise par ailleurs. À défaut de paiement dans ce délai, nous engagerons les démarches prévues par le bail et par la loi.`,
        ...fin,
      ].join("\n");
  }
}

/** The A4 letter of a stage that has one ("Avis d'échéance", "Mise en demeure"). */
export function definitionLettre(e: EtapeDue, o: OptionsLettre, largeur?: LargeurTexte): Bloc {
  const titre = TITRES_LETTRES[e.etape];
  if (!titre) throw new Error(`« ${LIBELLES_ETAPES[e.etape]} » n'a pas de lettre.`);
  const devise = o.structure.devise || "FCFA";
  const date = o.dateDocument ?? dateDuJour();
  const aujourdhui = cleTriDate(date);
  const montant = (v: number) => formaterMontant(v, devise);
  const bail = e.bail;
  const lieu = o.bien ? libelleBien(o.bien) : texte(bail.code_bien);
  const adresse = texte(o.bien?.adresse_quartier);
  const lot = texte(bail.lot);
  const bailleur = nomBailleur(o.structure) || texte(o.structure.nomOrganisme) || "Le bailleur";
  const somme = `${montant(e.montant)} (${montantEnLettres(e.montant, devise)})`;
  const limite = dateApres(date, o.delaiAccorde);
  const avis = e.etape === "avis";

  const lignes = avis
    ? [
        ["Échéance", e.echeance],
        ["Loyer mensuel", montant(Math.max(0, Number(bail.loyer_mensuel) || 0))],
        ["Charges mensuelles", montant(Math.max(0, Number(bail.charges_mensuelles) || 0))],
        ["Montant à régler à l'échéance", montant(e.montant)],
      ]
    : lignesImpayes(e, devise, aujourdhui);
  const definition = construireDocument(
    {
      titre,
      reference: texte(bail.numero_bail) || undefined,
      dateDocument: date,
      structure: { ...o.structure, devise },
      entetes: avis ? ["Rubrique", "Montant"] : ["Période", "Échéance", "Dû", "Réglé", "Reste dû"],
      lignes,
      ligneTotaux: avis ? undefined : ["Total dû", "", "", "", montant(e.montant)],
      alignements: avis ? ["left", "right"] : ["left", "left", "right", "right", "right"],
      largeursColonnes: avis ? ["60%", "40%"] : ["28%", "18%", "18%", "18%", "18%"],
      signable: true,
      orientation: "portrait",
    },
    largeur,
  );
  const destinataire = [
    ["Locataire", [texte(bail.locataire_nom), texte(bail.telephone)].filter(Boolean).join(" — ")],
    ["Bien loué", [lieu, adresse].filter(Boolean).join(", ")],
    ["Lot / logement", lot || "—"],
    ["Bail", texte(bail.numero_bail)],
  ];
  const corps = avis
    ? [
        `Madame, Monsieur,`,
        `Nous vous informons que le loyer du bien ${lieu}${lot ? ` (${lot})` : ""} arrive à échéance le ${e.echeance}. Le montant à régler à cette date est de ${somme}, détaillé ci-dessous.`,
        "Si vous avez déjà effectué ce règlement, nous vous prions de ne pas tenir compte du présent avis.",
      ]
    : [
        `Madame, Monsieur,`,
        `Malgré nos relances, votre compte locataire pour le bien ${lieu}${lot ? ` (${lot})` : ""}${adresse ? `, ${adresse}` : ""} présente un solde impayé depuis l'échéance du ${e.echeance}. À ce jour, vous restez devoir la somme de ${somme}, détaillée ci-dessous.`,
        `Par la présente, nous vous mettons en demeure de régler cette somme dans un délai de ${o.delaiAccorde} jour${o.delaiAccorde > 1 ? "s" : ""}, soit au plus tard le ${limite}.`,
        "À défaut de paiement dans ce délai, nous nous réservons le droit d'engager toute procédure prévue par le bail et par la loi pour le recouvrement des sommes dues, sans autre avis.",
      ];
  const blocs = [...(definition.content as Bloc[])];
  // After the title (band, header, rules, title): who and what; the letter; then the table.
  blocs.splice(
    4,
    0,
    {
      table: { widths: ["24%", "76%"], body: destinataire.map(([a, b]) => [{ text: a, bold: true }, b]) },
      layout: "noBorders",
      fontSize: 9.5,
      margin: [0, 0, 0, 10],
    },
    ...corps.map((t) => ({ text: t, fontSize: 10, lineHeight: 1.3, margin: [0, 0, 0, 8] })),
  );
  // After the table, before the builder's signature block.
  blocs.splice(6 + corps.length, 0, {
    text: `Veuillez agréer, Madame, Monsieur, l'expression de nos salutations distinguées. — ${bailleur}`,
    fontSize: 10,
    margin: [0, 12, 0, 0],
  });
  return { ...definition, content: blocs, info: { title: titre, producer: "VANTRO Logivo Pro" } };
}
