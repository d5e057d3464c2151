// The browser may clear a site's data when the disk fills up unless the site asked to keep it. Asked once
// the owner stores files here, and shown in the settings.

export type EtatConservation = "accordee" | "refusee" | "indisponible";

let demande: Promise<EtatConservation> | null = null;

/** Asks the browser to keep this device's data (once per page); "indisponible" where it offers nothing. */
export function demanderConservation(): Promise<EtatConservation> {
  const storage = typeof navigator === "undefined" ? undefined : navigator.storage;
  if (!storage || typeof storage.persist !== "function") return Promise.resolve("indisponible");
  demande ??= (async () => {
    try {
      if (typeof storage.persisted === "function" && (await storage.persisted())) return "accordee";
      return (await storage.persist()) ? "accordee" : "refusee";
    } catch {
      return "indisponible";
    }
  })();
  return demande;
}
