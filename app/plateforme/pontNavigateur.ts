// The host's bridge when the application runs in the machine's browser (application mode) instead of the
// GTK window: the host serves the page itself, marks it with <meta name="vantro-pont" content="http">, and
// answers commands over POST. The per-start secret arrives in the first URL's fragment, which the browser
// never sends; the page keeps it for the tab and removes it from the address bar. The object installed is
// the same `window.__VANTRO_HOTE__` as the GTK window's, so the rest of the application does not know which
// transport carries its calls.

export const CHEMIN_PONT = "/__vantro/pont";
const CLE_FRAGMENT = "vantro-pont=";
const CLE_SECRET = "vantro.pont.secret";
const SECRET_VALIDE = /^[0-9a-f]{64}$/;

interface Reponse {
  ok?: boolean;
  valeur?: unknown;
  erreur?: unknown;
}

interface FenetrePont {
  __VANTRO_HOTE__?: { appeler(nom: string, args: Record<string, unknown>): Promise<unknown> };
}

/** True when the page was served by the host for a browser window. */
export function servieParHoteNavigateur(doc: Document = document): boolean {
  return doc.querySelector('meta[name="vantro-pont"][content="http"]') !== null;
}

/** Takes the secret out of the address (kept for the tab), or the one this tab already holds. */
export function lireSecret(): string {
  const fragment = location.hash.startsWith("#") ? location.hash.slice(1) : location.hash;
  if (fragment.startsWith(CLE_FRAGMENT)) {
    const secret = fragment.slice(CLE_FRAGMENT.length);
    history.replaceState(history.state, "", location.pathname + location.search);
    if (SECRET_VALIDE.test(secret)) {
      sessionStorage.setItem(CLE_SECRET, secret);
      return secret;
    }
  }
  return sessionStorage.getItem(CLE_SECRET) ?? "";
}

async function appeler(secret: string, nom: string, args: Record<string, unknown>): Promise<unknown> {
  if (!secret)
    throw new Error(
      "Liaison avec VANTRO absente : rouvrez l'application depuis son raccourci pour enregistrer des fichiers ou partager.",
    );
  let reponse: Response;
  try {
    reponse = await fetch(CHEMIN_PONT, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${secret}` },
      body: JSON.stringify({ nom: String(nom), args: args === undefined ? {} : args }),
      cache: "no-store",
      credentials: "omit",
    });
  } catch (e) {
    throw new Error(
      `VANTRO ne répond plus : relancez l'application. (${e instanceof Error ? e.message : String(e)})`,
      { cause: e },
    );
  }
  let corps: Reponse;
  try {
    corps = (await reponse.json()) as Reponse;
  } catch {
    throw new Error(`Réponse illisible de VANTRO (statut ${reponse.status}).`);
  }
  if (corps.ok === true) return corps.valeur ?? null;
  throw new Error(
    typeof corps.erreur === "string" ? corps.erreur : `Commande refusée (statut ${reponse.status}).`,
  );
}

/** Whether the LAN sharing runs, as the last command that changed or read it said. */
function suivrePartage(nom: string, valeur: unknown, etat: { actif: boolean }): void {
  if (nom === "arreter_serveur_wifi") etat.actif = false;
  if (nom !== "demarrer_serveur_wifi" && nom !== "etat_serveur_wifi") return;
  try {
    const statut = JSON.parse(String(valeur)) as { actif?: unknown };
    etat.actif = statut.actif === true;
  } catch {
    // A status that cannot be read changes nothing.
  }
}

/**
 * Installs the bridge when the page was served for a browser window; does nothing elsewhere (GTK window,
 * collaborator's browser, tests). Also holds the GTK window's navigation rules: a link to another origin
 * never opens inside the application's window; the host opens it in the user's own browser when the link
 * is allowed, and refuses it otherwise.
 */
export function installerPontNavigateur(): (() => void) | undefined {
  if (typeof window === "undefined" || !servieParHoteNavigateur()) return undefined;
  const fenetre = window as unknown as FenetrePont;
  if (fenetre.__VANTRO_HOTE__) return undefined;
  const secret = lireSecret();
  const partage = { actif: false };
  const pont = Object.freeze({
    appeler: async (nom: string, args: Record<string, unknown>) => {
      const valeur = await appeler(secret, nom, args);
      suivrePartage(nom, valeur, partage);
      return valeur;
    },
  });
  Object.defineProperty(window, "__VANTRO_HOTE__", { value: pont, configurable: true });

  const surClic = (evenement: MouseEvent) => {
    const lien = (evenement.target as Element | null)?.closest?.("a[href]");
    if (!(lien instanceof HTMLAnchorElement)) return;
    const cible = new URL(lien.href, location.href);
    if (cible.origin === location.origin || cible.protocol === "blob:" || cible.protocol === "data:") return;
    evenement.preventDefault();
    pont.appeler("ouvrir_url_externe", { url: cible.href }).catch((e: unknown) => {
      console.warn(e instanceof Error ? e.message : String(e));
    });
  };
  document.addEventListener("click", surClic, true);

  // Closing the window ends the host, and with it the local sharing: the browser asks first.
  const avantFermeture = (evenement: BeforeUnloadEvent) => {
    if (!partage.actif) return;
    evenement.preventDefault();
    evenement.returnValue = "Le partage local s'arrêtera si vous fermez VANTRO.";
  };
  window.addEventListener("beforeunload", avantFermeture);
  /** Removes what was installed (tests). */
  return () => {
    document.removeEventListener("click", surClic, true);
    window.removeEventListener("beforeunload", avantFermeture);
    delete fenetre.__VANTRO_HOTE__;
  };
}
