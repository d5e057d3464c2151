// The digest where the page has no WebCrypto: in a worker of its own, so several digests run side by side
// and the page keeps answering; on the page itself, yielding often, where no worker can start.
import type { ReponseEmpreinte } from "./empreinte.worker";
import { empreinteLogicielleAsync, type DemandeEmpreinte } from "./pbkdf2Logiciel";

/** A digest that could not be computed on this device (nothing to do with the network). */
export class ErreurEmpreinte extends Error {
  constructor(raison: string) {
    super(`Calcul de l'empreinte sécurisée impossible sur cet appareil : ${raison}`);
    this.name = "ErreurEmpreinte";
  }
}

function surLaPage(d: DemandeEmpreinte): Promise<string> {
  return empreinteLogicielleAsync(d).catch((e: unknown) => {
    throw new ErreurEmpreinte(e instanceof Error ? e.message : String(e));
  });
}

export function empreinteSansWebCrypto(d: DemandeEmpreinte): Promise<string> {
  if (typeof Worker === "undefined") return surLaPage(d);
  let travailleur: Worker;
  try {
    travailleur = new Worker(new URL("./empreinte.worker.ts", import.meta.url), { type: "module" });
  } catch {
    return surLaPage(d);
  }
  return new Promise<string>((ok, ko) => {
    travailleur.onmessage = (e: MessageEvent<ReponseEmpreinte>) => {
      travailleur.terminate();
      if (e.data.ok) ok(e.data.hex);
      else ko(new ErreurEmpreinte(e.data.erreur));
    };
    // The worker's script could not load or run: the page computes it instead, slower but the same.
    travailleur.onerror = (e) => {
      e.preventDefault();
      travailleur.terminate();
      surLaPage(d).then(ok, ko);
    };
    travailleur.postMessage(d);
  });
}
