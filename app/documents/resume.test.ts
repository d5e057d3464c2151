import { describe, expect, it } from "vitest";
import { moduleParId } from "../core";
import { resumeFichePourWhatsApp } from "./resume";

describe("récapitulatif WhatsApp d'une fiche", () => {
  it("titre en gras, champs remplis dans l'ordre, montants formatés", () => {
    const texte = resumeFichePourWhatsApp(
      moduleParId("module2"),
      {
        id: "x",
        reference_loyer: "QTT-1",
        locataire_nom: "  ",
        telephone: "+242 06 612 34 56",
        quantite: 2,
        montant_total: 220000,
        reste_a_payer: 0,
        observations: "Ligne 1 & <b>2</b>",
      },
      { nomOrganisme: "Mon Entreprise", devise: "FCFA" },
    );
    expect(texte.split("\n")).toEqual([
      "*Mon Entreprise — Quittance loyer*",
      "- N° quittance : QTT-1",
      "- Téléphone : +242 06 612 34 56",
      "- Mois facturés : 2",
      "- Total dû : 220 000 FCFA",
      "- Arriéré restant : 0 FCFA",
      "- Caution et état lieux : Ligne 1 & <b>2</b>",
    ]);
  });
});
