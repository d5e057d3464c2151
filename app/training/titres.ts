// Certificates and the diploma: what a title says, on screen and in its PDF.
import { dateDuJour, type DefinitionModule } from "../core";
import { EDITEUR, NOM_APPLICATION, VERSION_APPLICATION } from "../ui/marque";
import type { ProgressionFormation } from "./progression";
import { quatreChiffres } from "./progression";
import { MODULES_DIPLOME, SEUIL_REUSSITE } from "./questions";

export interface TitreOfficiel {
  type: "certificat" | "diplome";
  apprenant: string;
  /** The module's name; the diploma has none. */
  module?: string;
  note: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

/** Score shown on a certificate opened before any score was stored. */
const NOTE_PAR_DEFAUT = 16;

/** A module's certificate from the stored progress, with today and a digitless reference as fallbacks. */
export function titreCertificat(
  module: DefinitionModule,
  apprenant: string,
  progression: ProgressionFormation | undefined,
  maintenant: Date = new Date(),
): TitreOfficiel {
  const aujourdhui = dateDuJour(maintenant);
  return {
    type: "certificat",
    apprenant,
    module: module.nom,
    note: progression?.note ?? NOTE_PAR_DEFAUT,
    dateReussite: progression?.date_reussite || aujourdhui,
    dateDelivrance: progression?.date_delivrance || aujourdhui,
    reference: progression?.reference || `CERT-KLV-${module.id.toUpperCase()}`,
  };
}

/**
 * The diploma, dated today, with a new reference at each opening: when the clock's last four digits
 * repeat the previous reference, the next number is taken so two openings never share one.
 */
export function titreDiplome(
  apprenant: string,
  maintenant: Date = new Date(),
  referencePrecedente?: string,
): TitreOfficiel {
  let reference = `DIPL-KLV-${quatreChiffres(maintenant.getTime())}`;
  if (reference === referencePrecedente) reference = `DIPL-KLV-${quatreChiffres(maintenant.getTime() + 1)}`;
  const aujourdhui = dateDuJour(maintenant);
  return {
    type: "diplome",
    apprenant,
    note: 20,
    dateReussite: aujourdhui,
    dateDelivrance: aujourdhui,
    reference,
  };
}

export const libelleVersion = () => `${NOM_APPLICATION} (v${VERSION_APPLICATION})`;

export function enTeteViewer(t: TitreOfficiel): string {
  return t.type === "diplome" ? "Diplôme officiel VANTRO" : "Certificat de réussite VANTRO";
}

export function intituleTitre(t: TitreOfficiel): string {
  return t.type === "diplome"
    ? "DIPLÔME OFFICIEL VANTRO DE FIN DE FORMATION"
    : "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE";
}

/** The statement as the on-screen sheet words it. */
export function declarationEcran(t: TitreOfficiel): string {
  return t.type === "diplome"
    ? `${EDITEUR.nom} certifie que ${t.apprenant} a réussi l'intégralité des ${MODULES_DIPLOME} modules de formation à l'utilisation de ${NOM_APPLICATION}.`
    : `${EDITEUR.nom} certifie que ${t.apprenant} a réussi le module « ${t.module} » de ${NOM_APPLICATION} avec la note vérifiée de ${t.note}/20.`;
}

/** The statement as the PDF words it. */
export function declarationPdf(t: TitreOfficiel): string {
  return t.type === "diplome"
    ? `${EDITEUR.nom} certifie que ${t.apprenant} a complété et réussi avec succès l'ensemble des ${MODULES_DIPLOME} modules de la formation officielle à l'utilisation de l'application métier ${libelleVersion()}.`
    : `${EDITEUR.nom} certifie que ${t.apprenant} a réussi avec succès le module « ${t.module} » de la formation officielle à l'utilisation de ${NOM_APPLICATION}, avec la note vérifiée de ${t.note}/20 (seuil requis : ${SEUIL_REUSSITE}/20).`;
}

/** Label and value rows of the PDF's summary table. */
export function lignesRecapitulatif(t: TitreOfficiel): [string, string][] {
  return [
    ["Application métier", libelleVersion()],
    t.type === "diplome"
      ? ["Parcours validé", `Intégralité des ${MODULES_DIPLOME} modules métier`]
      : ["Module validé", `${t.module} — Note ${t.note}/20`],
    ["Date de réussite / Date de délivrance", `${t.dateReussite} / ${t.dateDelivrance}`],
  ];
}

export const faitA = (t: TitreOfficiel) => `Fait à Brazzaville, le ${t.dateDelivrance}`;

export function nomFichierTitre(t: TitreOfficiel): string {
  return `${t.type === "diplome" ? "Diplome" : "Certificat"}-VANTRO-${t.reference}.pdf`;
}
