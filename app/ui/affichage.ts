// Form display preferences: input height and label gap, per layout (phone or not), device and account.
// Applied as two style variables on the root element; the settings screen's sliders use these functions.

export interface PreferencesAffichage {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

export const BORNES_HAUTEUR = { min: 40, max: 56 } as const;
export const BORNES_ESPACEMENT = { min: 2, max: 16 } as const;

const DEFAUT_BUREAU: PreferencesAffichage = { hauteurChampPx: 44, espacementLibellePx: 8 };
const DEFAUT_TELEPHONE: PreferencesAffichage = { hauteurChampPx: 40, espacementLibellePx: 2 };

const VERSION_SCHEMA = 2;

export function preferencesParDefaut(telephone: boolean): PreferencesAffichage {
  return { ...(telephone ? DEFAUT_TELEPHONE : DEFAUT_BUREAU) };
}

export function cleAffichage(telephone: boolean, idCompte?: string | null): string {
  const base = telephone ? "vantro-form-affichage-android" : "vantro-form-affichage";
  return idCompte ? `${base}-${idCompte}` : base;
}

function borner(v: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, v));
}

export function bornerPreferences(p: PreferencesAffichage): PreferencesAffichage {
  return {
    hauteurChampPx: borner(p.hauteurChampPx, BORNES_HAUTEUR.min, BORNES_HAUTEUR.max),
    espacementLibellePx: borner(p.espacementLibellePx, BORNES_ESPACEMENT.min, BORNES_ESPACEMENT.max),
  };
}

function lireCle(cle: string): string | null {
  try {
    return localStorage.getItem(cle);
  } catch {
    return null;
  }
}

function ecrireCle(cle: string, valeur: string): void {
  try {
    localStorage.setItem(cle, valeur);
  } catch {
    // Preferences that cannot be stored still apply for this session.
  }
}

function nombreOuDefaut(v: unknown, defaut: number): number {
  return typeof v === "number" && Number.isFinite(v) && v !== 0 ? v : defaut;
}

function personnalise(cle: string): boolean {
  const brut = lireCle(cle);
  if (!brut) return false;
  try {
    const obj = JSON.parse(brut) as unknown;
    return (
      typeof obj === "object" &&
      obj !== null &&
      (obj as Record<string, unknown>).personnaliseParUtilisateur === true
    );
  } catch {
    return false;
  }
}

function serialiser(p: PreferencesAffichage, personnaliseParUtilisateur: boolean): string {
  return JSON.stringify({ ...p, personnaliseParUtilisateur, versionSchema: VERSION_SCHEMA });
}

/** Reads the preferences of the current layout: the account's key first, then the device's. */
export function lirePreferencesAffichage(telephone: boolean, idCompte?: string | null): PreferencesAffichage {
  const defaut = preferencesParDefaut(telephone);
  const brut =
    (idCompte ? lireCle(cleAffichage(telephone, idCompte)) : null) ?? lireCle(cleAffichage(telephone));
  if (brut === null) return defaut;
  let obj: Record<string, unknown>;
  try {
    const lu = JSON.parse(brut) as unknown;
    if (typeof lu !== "object" || lu === null) return defaut;
    obj = lu as Record<string, unknown>;
  } catch {
    return defaut;
  }
  const prefs = bornerPreferences({
    hauteurChampPx: nombreOuDefaut(obj.hauteurChampPx, defaut.hauteurChampPx),
    espacementLibellePx: nombreOuDefaut(obj.espacementLibellePx, defaut.espacementLibellePx),
  });
  // Desktop defaults that reached a phone unasked become the phone's own defaults.
  if (
    telephone &&
    obj.personnaliseParUtilisateur !== true &&
    prefs.hauteurChampPx === DEFAUT_BUREAU.hauteurChampPx &&
    prefs.espacementLibellePx === DEFAUT_BUREAU.espacementLibellePx
  ) {
    const corrige = preferencesParDefaut(true);
    ecrireCle(cleAffichage(true), serialiser(corrige, false));
    if (idCompte) ecrireCle(cleAffichage(true, idCompte), serialiser(corrige, false));
    return corrige;
  }
  return prefs;
}

/** Sets the two style variables and stores the preferences under the device key and the account's key. */
export function appliquerPreferencesAffichage(
  prefs: PreferencesAffichage,
  telephone: boolean,
  idCompte?: string | null,
): PreferencesAffichage {
  const p = bornerPreferences(prefs);
  if (typeof document !== "undefined") {
    const style = document.documentElement.style;
    style.setProperty("--vantro-field-height", `${p.hauteurChampPx}px`);
    style.setProperty("--vantro-label-gap", `${p.espacementLibellePx}px`);
  }
  const cles = [cleAffichage(telephone), ...(idCompte ? [cleAffichage(telephone, idCompte)] : [])];
  for (const cle of cles) ecrireCle(cle, serialiser(p, personnalise(cle)));
  return p;
}

/** Window event the application listens to, so a change made in settings reaches the frame at once. */
export const EVENEMENT_AFFICHAGE = "vantro-affichage-modifie";

/**
 * For the settings sliders: applies and stores new preferences, then tells the application.
 * `detail` carries the applied values.
 */
export function modifierPreferencesAffichage(
  prefs: PreferencesAffichage,
  telephone: boolean,
  idCompte?: string | null,
): PreferencesAffichage {
  const p = appliquerPreferencesAffichage(prefs, telephone, idCompte);
  if (typeof window !== "undefined")
    window.dispatchEvent(new CustomEvent(EVENEMENT_AFFICHAGE, { detail: p }));
  return p;
}
