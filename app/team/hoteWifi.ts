// The host's LAN server operations as the main device sees them: the desktop host's commands, the mobile
// shell's plug-in, or the fall-back of a plain browser. The main device never talks HTTP to its own server.
import { appelerHote, dansHote, pluginNatif, type PluginNatif } from "../plateforme/hote";

export const PORT_WIFI = 47820;

export interface SessionWifi {
  token: string;
  compte_id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  cree_le_ms: number;
  derniere_activite_ms: number;
  expire_le_ms: number;
  revoquee: boolean;
}

export interface StatutPartage {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
}

export interface Tirage {
  mutations: unknown[];
  comptes_maj: unknown[] | null;
  invitations_maj: unknown[] | null;
  sessions?: SessionWifi[];
  revision?: number;
}

export const statutDefaut = (): StatutPartage => ({
  actif: false,
  ip: "127.0.0.1",
  port: PORT_WIFI,
  url_base: "",
  sessions: [],
  revision: 0,
});

export interface HoteWifi {
  /** The desktop bridge or the mobile plug-in is there. */
  present: boolean;
  demarrer(snapshotJson: string): Promise<StatutPartage>;
  arreter(): Promise<void>;
  statut(): Promise<StatutPartage>;
  publier(snapshotJson: string): Promise<{ ok: boolean; revision: number; erreur?: string }>;
  tirer(): Promise<Tirage>;
  revoquer(token: string): Promise<void>;
}

function objet(valeur: unknown): Record<string, unknown> {
  return valeur !== null && typeof valeur === "object" && !Array.isArray(valeur)
    ? (valeur as Record<string, unknown>)
    : {};
}

/** A status text (or object) over the defaults: a missing or mistyped member keeps its default. */
export function lireStatut(valeur: unknown): StatutPartage {
  const o = objet(typeof valeur === "string" ? JSON.parse(valeur) : valeur);
  const d = statutDefaut();
  return {
    actif: typeof o.actif === "boolean" ? o.actif : d.actif,
    ip: typeof o.ip === "string" ? o.ip : d.ip,
    port: typeof o.port === "number" ? o.port : d.port,
    url_base: typeof o.url_base === "string" ? o.url_base : d.url_base,
    sessions: Array.isArray(o.sessions) ? (o.sessions as SessionWifi[]) : d.sessions,
    revision: typeof o.revision === "number" ? o.revision : d.revision,
  };
}

export function lireTirage(valeur: unknown): Tirage {
  const o = objet(typeof valeur === "string" ? JSON.parse(valeur) : valeur);
  return {
    mutations: Array.isArray(o.mutations) ? o.mutations : [],
    comptes_maj: Array.isArray(o.comptes_maj) ? o.comptes_maj : null,
    invitations_maj: Array.isArray(o.invitations_maj) ? o.invitations_maj : null,
    sessions: Array.isArray(o.sessions) ? (o.sessions as SessionWifi[]) : undefined,
    revision: typeof o.revision === "number" ? o.revision : undefined,
  };
}

function lirePublication(valeur: unknown): { ok: boolean; revision: number; erreur?: string } {
  const o = objet(typeof valeur === "string" ? JSON.parse(valeur) : valeur);
  const r = { ok: o.ok === true, revision: typeof o.revision === "number" ? o.revision : 0 };
  return typeof o.erreur === "string" ? { ...r, erreur: o.erreur } : r;
}

function hoteBureau(): HoteWifi {
  return {
    present: true,
    demarrer: async (snapshotJson) =>
      lireStatut(await appelerHote("demarrer_serveur_wifi", { port: PORT_WIFI, snapshotJson })),
    arreter: async () => {
      await appelerHote("arreter_serveur_wifi");
    },
    statut: async () => {
      try {
        return lireStatut(await appelerHote("etat_serveur_wifi"));
      } catch {
        return statutDefaut();
      }
    },
    publier: async (snapshotJson) =>
      lirePublication(await appelerHote("maj_snapshot_wifi", { snapshotJson })),
    tirer: async () => lireTirage(await appelerHote("tirer_mutations_wifi")),
    revoquer: async (token) => {
      await appelerHote("revoquer_session_wifi", { token });
    },
  };
}

type MethodePlugin = (args?: Record<string, unknown>) => Promise<{ json?: string } | undefined>;

function hotePlugin(plugin: PluginNatif): HoteWifi {
  const appeler = async (nom: string, args: Record<string, unknown> = {}) => {
    const methode = plugin[nom] as MethodePlugin | undefined;
    if (typeof methode !== "function") throw new Error(`Opération ${nom} indisponible.`);
    const r = await methode.call(plugin, args);
    return r?.json ?? "{}";
  };
  return {
    present: true,
    demarrer: async (snapshotJson) =>
      lireStatut(await appeler("startWifiServer", { port: PORT_WIFI, snapshotJson })),
    arreter: async () => {
      await appeler("stopWifiServer");
    },
    statut: async () => {
      try {
        return lireStatut(await appeler("wifiServerStatus"));
      } catch {
        return statutDefaut();
      }
    },
    publier: async (snapshotJson) => lirePublication(await appeler("updateWifiSnapshot", { snapshotJson })),
    tirer: async () => lireTirage(await appeler("pullWifiMutations")),
    revoquer: async (token) => {
      await appeler("revokeWifiSession", { token });
    },
  };
}

const hoteNavigateur: HoteWifi = {
  present: false,
  demarrer: async () => ({ ...statutDefaut(), url_base: window.location.origin }),
  arreter: async () => undefined,
  statut: async () => statutDefaut(),
  publier: async () => ({ ok: false, revision: 0 }),
  tirer: async () => ({ mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 0 }),
  revoquer: async () => undefined,
};

/** The operations of the setting the page runs in, looked up at each call (the bridge may come late). */
export function hoteWifi(): HoteWifi {
  if (dansHote()) return hoteBureau();
  const plugin = pluginNatif();
  if (plugin && typeof plugin.startWifiServer === "function") return hotePlugin(plugin);
  return hoteNavigateur;
}
