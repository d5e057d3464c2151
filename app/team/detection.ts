// Whether this page runs in a collaborator's browser: served by the main device's LAN server, or opened
// from an invitation link.
import { chaine } from "../core";

export const CHEMIN_REJOINDRE = "/rejoindre-equipe";

export interface IndicesPage {
  /** The `invite` parameter of the address, trimmed; empty when absent. */
  invite: string;
  cheminRejoindre: boolean;
  /** The page holds the marker tag that the LAN server adds. */
  marqueur: boolean;
  hoteNatif: boolean;
}

export interface InfoServeur {
  app_nom: string;
  app_version: string;
  structure_nom: string;
  revision: number;
}

export interface Detection {
  collaborateur: boolean;
  invite: string;
  info: InfoServeur | null;
}

export function indicesDeLaPage(adresse: Location, doc: Document, hoteNatif: boolean): IndicesPage {
  const marqueur = doc.querySelector('meta[name="vantro-wifi-host"][content="1"]') !== null;
  return {
    invite: (new URLSearchParams(adresse.search).get("invite") ?? "").trim(),
    cheminRejoindre: adresse.pathname.includes(CHEMIN_REJOINDRE),
    marqueur,
    hoteNatif,
  };
}

/** `demanderInfo` answers the info response, or null on a network failure. */
export async function detecter(
  indices: IndicesPage,
  demanderInfo: () => Promise<Response | null>,
): Promise<Detection> {
  const lien = indices.cheminRejoindre || indices.invite !== "";
  const non: Detection = { collaborateur: false, invite: indices.invite, info: null };
  if (indices.hoteNatif && !lien) return non;
  if (!indices.marqueur && !lien) return non;
  const parLien: Detection = { ...non, collaborateur: lien };
  const reponse = await demanderInfo();
  if (!reponse) return parLien;
  if (!reponse.ok) return parLien;
  if (!(reponse.headers.get("content-type") ?? "").includes("application/json")) return non;
  let corps: Record<string, unknown>;
  try {
    const valeur: unknown = await reponse.json();
    corps = valeur !== null && typeof valeur === "object" ? (valeur as Record<string, unknown>) : {};
  } catch {
    return parLien;
  }
  if (corps.mode_principal !== true) return parLien;
  return {
    collaborateur: true,
    invite: indices.invite,
    info: {
      app_nom: chaine(corps.app_nom),
      app_version: chaine(corps.app_version),
      structure_nom: chaine(corps.structure_nom),
      revision: typeof corps.revision === "number" ? corps.revision : 0,
    },
  };
}
