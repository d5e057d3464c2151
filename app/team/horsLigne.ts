// Once a collaborator is signed in, the page loads now what it would otherwise fetch on first use: the
// PDF library with its fonts, every icon and logo. With the network gone while the page stays open,
// receipts and every screen still work.
import MEDIAS from "virtual:vantro-medias";
import { prechargerPdf } from "../documents";
import { mediaRetenu, retenirMedia } from "../ui";

export interface DependancesHorsLigne {
  pdf: () => Promise<void>;
  charger: (url: string) => Promise<Response>;
  medias: readonly string[];
}

let enCours: Promise<void> | null = null;

async function precharger(d: DependancesHorsLigne): Promise<void> {
  const medias = d.medias.filter((url) => !mediaRetenu(url));
  const resultats = await Promise.allSettled([
    d.pdf(),
    ...medias.map(async (url) => {
      const r = await d.charger(url);
      if (!r.ok) throw new Error(`${url} : HTTP ${r.status}`);
      retenirMedia(url, await r.blob());
    }),
  ]);
  if (resultats.some((r) => r.status === "rejected")) throw new Error("Préchargement incomplet.");
}

/**
 * Loads everything once per page; a load that failed in part (network lost meanwhile) is tried again at
 * the next call. Never throws: offline readiness is a convenience, not a condition of working.
 */
export function prechargerHorsLigne(
  d: DependancesHorsLigne = { pdf: prechargerPdf, charger: (url) => fetch(url), medias: MEDIAS },
): Promise<void> {
  enCours ??= precharger(d).catch(() => {
    enCours = null;
  });
  return enCours;
}
