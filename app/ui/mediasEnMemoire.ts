// Images kept in memory once a collaborator's page has preloaded them: with the network gone, a screen
// drawn later still shows its icons and logos, from these copies instead of the LAN server.
const copies = new Map<string, string>();

/** Keeps a copy of the image served at `url` (a same-origin path such as "/icones/accueil.svg"). */
export function retenirMedia(url: string, contenu: Blob): void {
  if (copies.has(url) || typeof URL.createObjectURL !== "function") return;
  copies.set(url, URL.createObjectURL(contenu));
}

/** The address to draw an image from: its copy in memory when there is one, else its own path. */
export function srcMedia(url: string): string {
  return copies.get(url) ?? url;
}

export function mediaRetenu(url: string): boolean {
  return copies.has(url);
}
