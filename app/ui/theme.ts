// Light and dark themes: stored for the device and for each account, applied on the root element.
export type Theme = "clair" | "sombre";

export const CLE_THEME = "vantro-theme";

function cleCompte(idCompte: string): string {
  return `${CLE_THEME}-${idCompte}`;
}

/** The account's own choice counts first; the device's value otherwise; any failure reads as "clair". */
export function lireTheme(idCompte?: string | null): Theme {
  try {
    if (idCompte) {
      const parCompte = localStorage.getItem(cleCompte(idCompte));
      if (parCompte === "sombre" || parCompte === "clair") return parCompte;
    }
    return localStorage.getItem(CLE_THEME) === "sombre" ? "sombre" : "clair";
  } catch {
    return "clair";
  }
}

/** Applies the theme and stores it for the device and, when someone is signed in, for the account. */
export function appliquerTheme(theme: Theme, idCompte?: string | null): void {
  if (typeof document !== "undefined") document.documentElement.setAttribute("data-theme", theme);
  try {
    localStorage.setItem(CLE_THEME, theme);
    if (idCompte) localStorage.setItem(cleCompte(idCompte), theme);
  } catch {
    // A theme that cannot be stored still applies for this session.
  }
}
