import { moduleParId, type DefinitionChamp } from "../core";
import { couperLibelle, estimerLargeur, presenterChamp } from "./libelles";

const champ = (id: string, cle: string) =>
  moduleParId(id).champs.find((c) => c.cle === cle) as DefinitionChamp;

describe("libellés des champs", () => {
  it.each([
    ["Titre foncier et détails", "Titre foncier"],
    ["Quittance et références", "Quittance"],
    ["Administration / Assureur", "Administration /"],
    ["Vingt-deux caractères!", "Vingt-deux caractères!"],
    ["Désignationtrèslongueetsansespace", "Désignationtrèslongueetsansespace"],
    ["Date de la visite de contrôle", "Date de la visite"],
  ])("coupe %j en %j", (libelle, attendu) => {
    expect(couperLibelle(libelle)).toBe(attendu);
  });

  it.each([
    ["module2", "montant_verse", "FCFA", "Montant encaissé (FCFA) *"],
    ["module2", "montant_verse", "CDF", "Montant encaissé (CDF) *"],
    ["module2", "montant_total", "FCFA", "Total dû (FCFA)"],
    ["module1", "valeur_stock", "FCFA", "Valeur estimée"],
    ["module1", "observations", "FCFA", "Titre foncier"],
    ["module4", "organisme", "FCFA", "Administration / *"],
    ["module2", "reference_loyer", "FCFA", "N° quittance *"],
  ])("%s.%s avec %s s'affiche %j", (id, cle, devise, attendu) => {
    expect(presenterChamp(champ(id, cle), devise).libelleAffiche).toBe(attendu);
  });

  it("retire un code devise écrit dans le libellé avant de mettre la devise courante", () => {
    const c: DefinitionChamp = { cle: "montant_caution", libelle: "caution (xaf)", type: "montant" };
    expect(presenterChamp(c, "CDF").libelle).toBe("Caution (CDF)");
  });

  it.each([
    ["module2", "prix_unitaire", "Ex. 25 000", "Chiffres uniquement (espaces auto)"],
    ["module2", "quantite", "Ex. 1", "Renseigner : mois facturés"],
    ["module2", "telephone", "Ex. +242 06 123 45 67", "Renseigner : téléphone"],
    ["module2", "observations", "Précisions ou notes (facultatif)", "Notes facultatives"],
    ["module2", "statut", "Saisir statut loyer", "Choisir une option"],
    ["module2", "montant_total", "Saisir total dû", "Calcul automatique en temps réel"],
    ["module2", "locataire_nom", "Saisir nom locataire", "Renseigner : nom locataire"],
  ])("%s.%s : placeholder %j, aide %j", (id, cle, placeholder, aide) => {
    const p = presenterChamp(champ(id, cle));
    expect([p.placeholder, p.aide]).toEqual([placeholder, aide]);
    expect(p.infobulle).toBe(`${p.libelleComplet} — ${aide}`);
  });

  it("estime la largeur caractère par caractère", () => {
    expect(estimerLargeur("Mm")).toBe(1.7);
    expect(estimerLargeur("Éi-x")).toBe(0.68 + 0.32 + 0.42 + 0.56);
    expect(estimerLargeur("Mode règlement *")).toBe(8.54);
  });

  it.each([
    ["module5", "mode_paiement", true],
    ["module5", "categorie_flux", false],
    ["module2", "code_bien", false],
    ["module2", "locataire_nom", false],
    ["module2", "prix_unitaire", false],
    ["module2", "telephone", true],
  ])("%s.%s partage une ligne sur téléphone : %s", (id, cle, attendu) => {
    expect(presenterChamp(champ(id, cle)).demiLargeurCompatible).toBe(attendu);
  });
});
