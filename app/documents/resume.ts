// Record summary sent through WhatsApp: a bold first line, then one line per filled field.
import { estChampMontant, formaterMontant, type DefinitionModule, type ValeursFiche } from "../core";
import type { ProfilDocument } from "./requete";

export function resumeFichePourWhatsApp(
  module: DefinitionModule,
  fiche: ValeursFiche,
  structure: ProfilDocument,
  devise: string | undefined = structure.devise,
): string {
  const lignes = [`*${structure.nomOrganisme ?? ""} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const v = fiche[champ.cle];
    if (v === undefined || v === null || String(v).trim() === "") continue;
    const valeur = estChampMontant(champ.cle, champ.type) ? formaterMontant(v, devise) : String(v);
    lignes.push(`- ${champ.libelle} : ${valeur}`);
  }
  return lignes.join("\n");
}

/** The record's own phone number (the tenant's), when its module has a phone field; else no recipient. */
export function destinataireFiche(module: DefinitionModule, fiche: ValeursFiche): string | undefined {
  const champ = module.champs.find((c) => c.cle === "telephone" || c.libelle.trim() === "Téléphone");
  const numero = champ ? String(fiche[champ.cle] ?? "").trim() : "";
  return numero || undefined;
}

/** Name used by the module screen. */
export const recapitulatifFiche = resumeFichePourWhatsApp;
