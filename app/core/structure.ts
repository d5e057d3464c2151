// Organisation profile: who issues the documents. Stored as the `parametres` record "structure".
import { enUneTransaction, lireParametre, STORE_JOURNAL, STORE_PARAMETRES } from "./base";
import { paysParCode, type Pays } from "./formats";
import { journaliser } from "./journal";

export type Structure = {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
  /** Reminders in stages: days before the due date for the notice, days late for the three reminders. */
  delaiAvisEcheance: number;
  delaiRelance: number;
  delaiSecondeRelance: number;
  delaiMiseEnDemeure: number;
  /** Days a formal notice gives the tenant to pay. */
  delaiAccordeMiseEnDemeure: number;
};

export const STRUCTURE_DEFAUT: Readonly<Structure> = {
  nomOrganisme: "Mon Entreprise",
  niveaux: [],
  paysCode: "CG",
  devise: "FCFA",
  mentionsDroite: "République du Congo\nDevise : FCFA (XAF)",
  villeSignature: "Brazzaville",
  signataireTitre: "",
  signataireNom: "",
  signataireFonction: "Le Responsable",
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
  delaiAvisEcheance: 3,
  delaiRelance: 5,
  delaiSecondeRelance: 15,
  delaiMiseEnDemeure: 30,
  delaiAccordeMiseEnDemeure: 8,
};

const IMAGES = ["logoDataUrl", "signatureDataUrl", "cachetDataUrl"] as const;

/** Header block of a country: its name, a line break, then its currency. */
export function mentionsDuPays(p: Pays): string {
  return `${p.nom}\nDevise : ${p.deviseAffichee} (${p.devise})`;
}

/** Choosing a country sets its code and currency and rewrites the header text, whatever it held. */
export function appliquerPays(structure: Structure, code: string): Structure {
  const p = paysParCode(code);
  return { ...structure, paysCode: p.code, devise: p.deviseAffichee, mentionsDroite: mentionsDuPays(p) };
}

/**
 * A stored profile merged over the defaults, field by field. A field of the wrong type (from an old or
 * foreign backup) takes its default too, so screens and documents never meet a number where text belongs.
 */
export function fusionnerStructure(stockee: unknown): Structure {
  const s =
    stockee && typeof stockee === "object" && !Array.isArray(stockee)
      ? (stockee as Record<string, unknown>)
      : {};
  const resultat: Record<string, unknown> = { ...s };
  for (const [cle, defaut] of Object.entries(STRUCTURE_DEFAUT)) {
    const valeur = s[cle];
    const memeType = Array.isArray(defaut)
      ? Array.isArray(valeur) && valeur.every((v) => typeof v === "string")
      : typeof valeur === typeof defaut;
    // A number must be a real one (a delay of NaN days would make every reminder due or none).
    const valable = memeType && (typeof defaut !== "number" || Number.isFinite(valeur));
    resultat[cle] = valable ? valeur : Array.isArray(defaut) ? [...defaut] : defaut;
  }
  for (const cle of IMAGES) if (typeof s[cle] !== "string") delete resultat[cle];
  resultat.paysCode = paysParCode(resultat.paysCode as string).code;
  return resultat as Structure;
}

/** The wizard's fields that the first profile takes. */
export interface SaisieAssistant {
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

/** The first profile, from the wizard's fields. */
export function structureDepuisAssistant(b: SaisieAssistant): Structure {
  return {
    ...appliquerPays({ ...STRUCTURE_DEFAUT, niveaux: [] }, b.paysCode),
    nomOrganisme: b.nomOrganisme.trim() || "Mon Entreprise",
    villeSignature: b.villeSignature.trim() || "Brazzaville",
    signataireTitre: "",
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || "Le Responsable",
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

export const MESSAGE_STRUCTURE_ENREGISTREE = "Identité et préférences documentaires enregistrées.";

/** The stored profile merged over the defaults; the defaults when none is stored. */
export async function lireStructure(): Promise<Structure> {
  return fusionnerStructure(await lireParametre("structure"));
}

/** Stores the whole profile and its "MAJ_PARAMETRES" entry together. */
export async function enregistrerStructure(structure: Structure, utilisateur: string): Promise<void> {
  await enUneTransaction([STORE_PARAMETRES, STORE_JOURNAL], async (tx) => {
    await tx.objectStore(STORE_PARAMETRES).put({ cle: "structure", valeur: structure });
    await journaliser(
      utilisateur || "proprietaire",
      "MAJ_PARAMETRES",
      "structure",
      structure.nomOrganisme,
      tx,
    );
  });
}
