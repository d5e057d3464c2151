// Orientation preference per document kind, kept in the web view's local storage.
import type { Orientation } from "./partage";

export type TypeDocument = "fiche" | "liste" | "vierge" | "contrat";

export interface PreferencesOrientation {
  fiche: Orientation;
  liste: Orientation;
  vierge: Orientation;
  contrat: Orientation;
  derniere: Orientation;
}

export const CLE_ORIENTATION = "vantro-doc-orientation-v1";

export const ORIENTATIONS_RECOMMANDEES: PreferencesOrientation = {
  fiche: "portrait",
  liste: "landscape",
  vierge: "landscape",
  contrat: "portrait",
  derniere: "portrait",
};

export const LIBELLES_ORIENTATION: Record<Orientation, string> = {
  portrait: "Portrait (A4 vertical)",
  landscape: "Paysage (A4 horizontal)",
};

export function libelleOrientation(orientation: Orientation): string {
  return LIBELLES_ORIENTATION[orientation] ?? LIBELLES_ORIENTATION.portrait;
}

export function estOrientation(v: unknown): v is Orientation {
  return v === "portrait" || v === "landscape";
}

function stockage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

/** The stored object, every member checked; anything unreadable takes the recommendation. */
export function lireOrientations(): PreferencesOrientation {
  let brut: unknown;
  try {
    const texte = stockage()?.getItem(CLE_ORIENTATION);
    brut = texte ? JSON.parse(texte) : undefined;
  } catch {
    brut = undefined;
  }
  const objet =
    brut && typeof brut === "object" && !Array.isArray(brut) ? (brut as Record<string, unknown>) : {};
  const resultat = { ...ORIENTATIONS_RECOMMANDEES };
  for (const cle of Object.keys(resultat) as (keyof PreferencesOrientation)[]) {
    const v = objet[cle];
    if (estOrientation(v)) resultat[cle] = v;
  }
  return resultat;
}

export function orientationPour(type: TypeDocument): Orientation {
  return lireOrientations()[type] ?? "portrait";
}

export function choisirOrientation(type: TypeDocument, orientation: Orientation): PreferencesOrientation {
  const prefs = { ...lireOrientations(), [type]: orientation, derniere: orientation };
  try {
    stockage()?.setItem(CLE_ORIENTATION, JSON.stringify(prefs));
  } catch {
    // Private mode or full storage: the choice still holds for the caller.
  }
  return prefs;
}

export function retablirOrientations(): PreferencesOrientation {
  try {
    stockage()?.removeItem(CLE_ORIENTATION);
  } catch {
    // ignored, as for every storage failure here
  }
  return { ...ORIENTATIONS_RECOMMANDEES };
}
