// The product's and its publisher's identity, written once: the frame, the help, the about screen and the
// certificates all read it from here. The contact number and web address come from the link allowlist.
import liens from "../core/liens.json";

export const NOM_APPLICATION = "VANTRO Logivo Pro";
export const TEXTE_CHARGEMENT = `Chargement de ${NOM_APPLICATION}...`;
export const VERSION_APPLICATION = "1.0.1";

export const EDITEUR = {
  nom: "VANTRO",
  slogan: "Votre patrimoine immobilier, tenu avec rigueur, même hors ligne.",
  numeroSupport: liens.numeroContact,
  adresseWeb: liens.prefixesEditeur[0],
  signataireNom: "Armel Kimbembe-Loubaki",
  signataireTitre: "Directeur général",
};
