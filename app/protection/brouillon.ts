// Wizard progress kept in local storage so a closed window resumes where it was. Never the PIN.

export const CLE_BROUILLON = "vantro-assistant-draft-v1";

export interface BrouillonAssistant {
  etape: 1 | 2;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const BROUILLON_INITIAL: BrouillonAssistant = {
  etape: 1,
  identifiant: "proprietaire",
  nomOrganisme: "",
  paysCode: "CG",
  villeSignature: "Brazzaville",
  signataireNom: "",
  signataireFonction: "Le Directeur",
};

const CHAMPS_TEXTE = [
  "identifiant",
  "nomOrganisme",
  "paysCode",
  "villeSignature",
  "signataireNom",
  "signataireFonction",
] as const;

/** Each stored field of the right type replaces its initial value; anything unreadable is ignored. */
export function lireBrouillon(): BrouillonAssistant {
  const brouillon = { ...BROUILLON_INITIAL };
  try {
    const brut: unknown = JSON.parse(localStorage.getItem(CLE_BROUILLON) ?? "null");
    if (!brut || typeof brut !== "object") return brouillon;
    const stocke = brut as Record<string, unknown>;
    // Only the two steps that exist: another number would leave the wizard without a page.
    if (stocke.etape === 1 || stocke.etape === 2) brouillon.etape = stocke.etape;
    for (const champ of CHAMPS_TEXTE) {
      const valeur = stocke[champ];
      if (typeof valeur === "string") brouillon[champ] = valeur;
    }
  } catch {
    // An unreadable draft starts the wizard afresh.
  }
  return brouillon;
}

export function ecrireBrouillon(brouillon: BrouillonAssistant): void {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } =
    brouillon;
  try {
    localStorage.setItem(
      CLE_BROUILLON,
      JSON.stringify({
        etape,
        identifiant,
        nomOrganisme,
        paysCode,
        villeSignature,
        signataireNom,
        signataireFonction,
      }),
    );
  } catch {
    // The wizard works without a draft.
  }
}

export function effacerBrouillon(): void {
  try {
    localStorage.removeItem(CLE_BROUILLON);
  } catch {
    // Ignored like every draft storage error.
  }
}
