// "Solde de tout compte": the A4 letter that ends a lease — the lease, the deposit held, each deduction, the
// result in figures and in words, and a signature block for each party. Laid out by the documents' builder,
// as the receipts and the statement are.
import { dateDuJour, formaterMontant, type ValeursFiche } from "../core";
import { construireDocument, type LargeurTexte, type ProfilDocument } from "../documents";
import { libelleBien, montantEnLettres, nomBailleur } from "../loyers";
import { phraseResultat, type SoldeCloture } from "./caution";
import { texte } from "./compte";

export const TITRE_SOLDE = "Solde de tout compte";

type Bloc = Record<string, unknown>;

/** "Solde-tout-compte-{N° bail}.pdf" with only safe characters. */
export function nomFichierSolde(bail: ValeursFiche): string {
  return `Solde-tout-compte-${texte(bail.numero_bail).replace(/[^A-Za-z0-9_-]+/g, "-") || "bail"}.pdf`;
}

/** The result with its amount in words: "… : 140 000 FCFA (cent quarante mille francs CFA)." */
export function phraseResultatEnLettres(solde: number, devise: string): string {
  const phrase = phraseResultat(solde, devise);
  return solde === 0 ? `${phrase}.` : `${phrase} (${montantEnLettres(Math.abs(solde), devise)}).`;
}

/** Two blocks side by side, the landlord's and the tenant's, each with room to sign. */
export function blocsSignatures(
  bailleur: string,
  locataire: string,
  ville: string,
  dateDocument: string,
): Bloc {
  const bloc = (qualite: string, nom: string): Bloc => ({
    width: "*",
    alignment: "center",
    stack: [
      { text: qualite, bold: true, fontSize: 10, margin: [0, 0, 0, 4] },
      { text: nom || " ", fontSize: 9.5, margin: [0, 0, 0, 4] },
      { text: "Lu et approuvé, signature", fontSize: 8, color: "#526072", margin: [0, 0, 0, 46] },
      { canvas: [{ type: "line", x1: 20, y1: 0, x2: 200, y2: 0, lineWidth: 0.6, lineColor: "#8a96a8" }] },
    ],
  });
  return {
    unbreakable: true,
    margin: [0, 22, 0, 0],
    stack: [
      { text: `Fait à ${ville || "________"}, le ${dateDocument}`, fontSize: 9, margin: [0, 0, 0, 12] },
      { columns: [bloc("Le bailleur", bailleur), bloc("Le locataire", locataire)], columnGap: 24 },
    ],
  };
}

export function definitionSoldeToutCompte(
  bail: ValeursFiche,
  cloture: { dateSortie: string; solde: SoldeCloture },
  bien: ValeursFiche | undefined,
  structure: ProfilDocument,
  dateDocument: string = dateDuJour(),
  largeur?: LargeurTexte,
): Bloc {
  const devise = structure.devise || "FCFA";
  const montant = (v: number) => formaterMontant(v, devise);
  const { solde } = cloture;
  const lignes: string[][] = [["Dépôt de garantie détenu", montant(solde.depot)]];
  if (solde.avance > 0) lignes.push(["Avance sur loyers à restituer", montant(solde.avance)]);
  for (const r of solde.retenues)
    lignes.push([
      `Retenue : ${r.libelle}${r.referenceTravaux ? ` (travaux ${r.referenceTravaux})` : ""}`,
      `− ${montant(r.montant)}`,
    ]);
  const resultat =
    solde.solde > 0
      ? "Montant à restituer au locataire"
      : solde.solde < 0
        ? "Reste dû par le locataire"
        : "Solde";
  const definition = construireDocument(
    {
      titre: TITRE_SOLDE,
      reference: texte(bail.numero_bail) || undefined,
      dateDocument,
      structure: { ...structure, devise },
      entetes: ["Rubrique", "Montant"],
      lignes,
      ligneTotaux: [resultat, montant(Math.abs(solde.solde))],
      alignements: ["left", "right"],
      largeursColonnes: ["70%", "30%"],
      // The two parties sign below, each in a block of its own.
      signable: false,
      orientation: "portrait",
    },
    largeur,
  );
  const lot = texte(bail.lot);
  const lieu = bien ? libelleBien(bien) : texte(bail.code_bien);
  const adresse = texte(bien?.adresse_quartier);
  const bailleur = nomBailleur(structure) || texte(structure.nomOrganisme);
  const identite = [
    ["Bail", `${texte(bail.numero_bail)} — du ${texte(bail.date_debut) || "—"} au ${cloture.dateSortie}`],
    ["Locataire", [texte(bail.locataire_nom), texte(bail.telephone)].filter(Boolean).join(" — ")],
    ["Bien", [lieu, adresse].filter(Boolean).join(", ")],
    ["Lot / logement", lot || "—"],
    ["Bailleur", bailleur || "—"],
    ["Date de sortie", cloture.dateSortie],
  ];
  const blocs = [...(definition.content as Bloc[])];
  // After the title (band, header, rules, title), before the table; the result and signatures after it.
  blocs.splice(4, 0, {
    table: { widths: ["22%", "78%"], body: identite.map(([a, b]) => [{ text: a, bold: true }, b]) },
    layout: "noBorders",
    fontSize: 9.5,
    margin: [0, 0, 0, 10],
  });
  blocs.push(
    {
      text: phraseResultatEnLettres(solde.solde, devise),
      bold: true,
      fontSize: 10.5,
      margin: [0, 12, 0, 4],
    },
    {
      text: "Les parties reconnaissent que ce décompte solde tous les comptes nés du bail ci-dessus.",
      fontSize: 9,
    },
    blocsSignatures(bailleur, texte(bail.locataire_nom), texte(structure.villeSignature), dateDocument),
  );
  return { ...definition, content: blocs, info: { title: TITRE_SOLDE, producer: "VANTRO Logivo Pro" } };
}
