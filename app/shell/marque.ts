export const NOM_APPLICATION = "VANTRO Logivo Pro";
export const TEXTE_CHARGEMENT = `Chargement de ${NOM_APPLICATION}...`;
