// Requests of a collaborator's browser to the main device's LAN server (same origin, JSON bodies).
// Failures are values: each request answers an object, never throws.
import { chaine } from "../core";

import { CLE_SCEAU_FILE } from "./fileAttente";

export type ReponseJson = Record<string, unknown>;

export const CLE_JETON = "vantro-wifi-secondary-token";

export const MESSAGES_RESEAU = {
  snapshotRevoque: "Session expirée ou révoquée par le Propriétaire.",
  snapshotReseau: "Réseau Wi-Fi temporairement inaccessible.",
  mutationRevoquee: "Session révoquée ou expirée.",
  mutationRole: "Action refusée pour votre rôle.",
  mutationConflit: "Conflit de version.",
  mutationHorsLigne: "Hors ligne : opération mise en attente de synchronisation.",
} as const;

/** The result of a request: the answer's JSON plus the flags the client acts on. */
export interface ResultatRequete extends ReponseJson {
  ok?: unknown;
  erreur?: unknown;
  revoked?: boolean;
  offline?: boolean;
  conflict?: boolean;
  /** Set when the server could not be reached at all, or answered something that is not JSON. */
  reseau?: boolean;
}

type Fetch = typeof fetch;

function fetchCourant(): Fetch {
  return (...args) => fetch(...args);
}

async function lireObjet(reponse: Response): Promise<ReponseJson | null> {
  try {
    const valeur: unknown = JSON.parse(await reponse.text());
    return valeur !== null && typeof valeur === "object" && !Array.isArray(valeur)
      ? (valeur as ReponseJson)
      : null;
  } catch {
    return null;
  }
}

// Posts carry JSON and nothing else, as the server asks of every body.
function enTetes(jeton?: string): Record<string, string> {
  const h: Record<string, string> = { "Content-Type": "application/json", Accept: "application/json" };
  if (jeton) h.Authorization = `Bearer ${jeton}`;
  return h;
}

/** An answer that is not a JSON object (an HTML page, garbage) reads as an unreachable server. */
async function envoyerJson(
  f: Fetch,
  chemin: string,
  init: RequestInit,
): Promise<{ statut: number; corps: ReponseJson } | null> {
  try {
    const reponse = await f(chemin, init);
    const corps = await lireObjet(reponse);
    return corps ? { statut: reponse.status, corps } : null;
  } catch {
    return null;
  }
}

export interface ApiWifi {
  info(): Promise<Response | null>;
  rejoindre(code: string, appareil: string): Promise<ResultatRequete>;
  sel(identifiant: string): Promise<ResultatRequete>;
  connecter(corps: ReponseJson): Promise<ResultatRequete>;
  snapshot(jeton: string): Promise<ResultatRequete>;
  mutation(jeton: string, changement: object, force: boolean): Promise<ResultatRequete>;
  deconnexion(jeton: string): Promise<void>;
}

export function creerApiWifi(f: Fetch = fetchCourant()): ApiWifi {
  const reseau = (erreur: string): ResultatRequete => ({ ok: false, reseau: true, erreur });
  return {
    async info() {
      try {
        return await f("/api/wifi/info", { headers: { Accept: "application/json" }, cache: "no-store" });
      } catch {
        return null;
      }
    },
    async rejoindre(code, appareil) {
      const r = await envoyerJson(f, "/api/wifi/rejoindre", {
        method: "POST",
        headers: enTetes(),
        body: JSON.stringify({ code: code.trim(), device_label: appareil }),
      });
      return r ? r.corps : reseau("");
    },
    async sel(identifiant) {
      const cle = encodeURIComponent(identifiant.trim().toLowerCase());
      const r = await envoyerJson(f, `/api/wifi/salt?identifiant=${cle}`, {
        headers: { Accept: "application/json" },
        cache: "no-store",
      });
      return r ? r.corps : reseau("");
    },
    async connecter(corps) {
      const r = await envoyerJson(f, "/api/wifi/login", {
        method: "POST",
        headers: enTetes(),
        body: JSON.stringify(corps),
      });
      if (!r) return reseau("");
      if (r.corps.ok === true && chaine(r.corps.token)) {
        try {
          sessionStorage.setItem(CLE_JETON, chaine(r.corps.token));
        } catch {
          // Without session storage the session lasts as long as the page.
        }
      }
      return r.corps;
    },
    async snapshot(jeton) {
      // "no-cache": the browser revalidates with the tag it holds, and the server answers 304 when
      // nothing changed.
      const r = await envoyerJson(f, "/api/wifi/snapshot", {
        headers: { Authorization: `Bearer ${jeton}`, Accept: "application/json" },
        cache: "no-cache",
      });
      if (!r) return reseau(MESSAGES_RESEAU.snapshotReseau);
      if (r.statut === 401 || r.statut === 403) {
        return {
          ok: false,
          revoked: true,
          erreur: chaine(r.corps.erreur) || MESSAGES_RESEAU.snapshotRevoque,
        };
      }
      return r.corps;
    },
    async mutation(jeton, changement, force) {
      const r = await envoyerJson(f, "/api/wifi/mutate", {
        method: "POST",
        headers: enTetes(jeton),
        body: JSON.stringify({ ...changement, force }),
        cache: "no-store",
      });
      if (!r) return { ok: false, offline: true, erreur: MESSAGES_RESEAU.mutationHorsLigne };
      const erreur = chaine(r.corps.erreur);
      if (r.statut === 401) {
        return { ok: false, revoked: true, erreur: erreur || MESSAGES_RESEAU.mutationRevoquee };
      }
      if (r.statut === 403) return { ok: false, erreur: erreur || MESSAGES_RESEAU.mutationRole };
      if (r.statut === 409) {
        return {
          ok: false,
          conflict: true,
          current: r.corps.current,
          revision: r.corps.revision,
          erreur: erreur || MESSAGES_RESEAU.mutationConflit,
        };
      }
      return r.corps;
    },
    async deconnexion(jeton) {
      try {
        sessionStorage.removeItem(CLE_JETON);
        sessionStorage.removeItem(CLE_SCEAU_FILE);
      } catch {
        // nothing stored
      }
      await envoyerJson(f, "/api/wifi/logout", { method: "POST", headers: enTetes(jeton), body: "{}" });
    },
  };
}

export function lireJetonStocke(): string {
  try {
    return sessionStorage.getItem(CLE_JETON) ?? "";
  } catch {
    return "";
  }
}

export function effacerJetonStocke(): void {
  try {
    sessionStorage.removeItem(CLE_JETON);
    sessionStorage.removeItem(CLE_SCEAU_FILE);
  } catch {
    // nothing stored
  }
}

/** The queue's sealing key of the signed-in account, kept beside the token for the tab's life. */
export function lireCleFileStockee(): string {
  try {
    return sessionStorage.getItem(CLE_SCEAU_FILE) ?? "";
  } catch {
    return "";
  }
}

export function stockerCleFile(cle: string): void {
  try {
    sessionStorage.setItem(CLE_SCEAU_FILE, cle);
  } catch {
    // Without session storage the key lasts as long as the page, like the token.
  }
}

/** Device label from the browser's user-agent text. */
export function libelleAppareil(userAgent: string): string {
  const ua = userAgent.toLowerCase();
  if (ua.includes("android")) return "Téléphone / Tablette Android";
  if (ua.includes("iphone") || ua.includes("ipad") || ua.includes("ios")) return "iPhone / iPad";
  if (ua.includes("windows")) return "Ordinateur Windows";
  if (ua.includes("mac")) return "Ordinateur Mac";
  return "Navigateur collaborateur";
}
