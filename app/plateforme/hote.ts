// The page runs in one of three settings: the desktop host (its command bridge is injected before the page's
// scripts), a mobile shell exposing the VantroNative plug-in, or a plain browser.

export interface PontHote {
  appeler(nom: string, args: Record<string, unknown>): Promise<unknown>;
}

/** Operations of the mobile shell's plug-in; each may be missing on an older shell. */
export interface PluginNatif {
  saveFile?(args: {
    filename: string;
    mimeType: string;
    base64: string;
    folder: string;
    openAfter: boolean;
  }): Promise<{ path?: string } | undefined>;
  printPdf?(args: {
    filename: string;
    base64: string;
    jobName: string;
    orientation: string;
  }): Promise<unknown>;
  renderPdfPages?(args: { base64: string; maxWidth: number }): Promise<{ pages?: PageRendue[] } | undefined>;
  shareFile?(args: {
    filename: string;
    mimeType: string;
    base64: string;
    title: string;
    folder: string;
  }): Promise<unknown>;
  openWhatsApp?(args: { url: string }): Promise<unknown>;
  [autre: string]: unknown;
}

export interface PageRendue {
  dataUrl: string;
  widthPx: number;
  heightPx: number;
}

interface FenetreVantro {
  __VANTRO_HOTE__?: PontHote;
  Capacitor?: {
    isNativePlatform?: () => boolean;
    Plugins?: { VantroNative?: PluginNatif };
  };
}

function fenetre(): FenetreVantro | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as FenetreVantro);
}

/** True when the desktop host's command bridge is present. */
export function dansHote(): boolean {
  return typeof fenetre()?.__VANTRO_HOTE__?.appeler === "function";
}

/** Calls a host command; rejects with the host's French error text (as an Error) when it fails. */
export async function appelerHote<T = unknown>(nom: string, args: Record<string, unknown> = {}): Promise<T> {
  const pont = fenetre()?.__VANTRO_HOTE__;
  if (!pont || typeof pont.appeler !== "function") throw new Error("Hôte de bureau absent.");
  try {
    return (await pont.appeler(nom, args)) as T;
  } catch (e) {
    throw new Error(texteErreur(e), { cause: e });
  }
}

/** The plug-in, only when the shell says it runs natively. */
export function pluginNatif(): PluginNatif | undefined {
  const cap = fenetre()?.Capacitor;
  if (!cap || typeof cap.isNativePlatform !== "function") return undefined;
  try {
    if (!cap.isNativePlatform()) return undefined;
  } catch {
    return undefined;
  }
  return cap.Plugins?.VantroNative;
}

/** The French text of whatever a host, plug-in or browser call rejected with. */
export function texteErreur(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === "string") return e;
  if (e && typeof e === "object" && "message" in e && typeof e.message === "string") return e.message;
  return String(e);
}

/**
 * Name of the system the host runs on, for the save failure message: the texts were written for Windows, and
 * must name the running platform instead when the host runs elsewhere.
 */
export function nomPlateforme(): string {
  const ua = typeof navigator === "undefined" ? "" : navigator.userAgent || "";
  if (/Windows/i.test(ua)) return "Windows";
  if (/Mac OS X|Macintosh/i.test(ua)) return "macOS";
  return "Linux";
}
