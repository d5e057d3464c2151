// One digest per worker, off the page's thread: 600 000 rounds in JavaScript take over a second.
import { empreinteLogicielle, type DemandeEmpreinte } from "./pbkdf2Logiciel";

export type ReponseEmpreinte = { ok: true; hex: string } | { ok: false; erreur: string };

const portee = self as unknown as {
  onmessage: ((e: MessageEvent<DemandeEmpreinte>) => void) | null;
  postMessage(r: ReponseEmpreinte): void;
};

portee.onmessage = (e) => {
  try {
    portee.postMessage({ ok: true, hex: empreinteLogicielle(e.data) });
  } catch (erreur) {
    portee.postMessage({ ok: false, erreur: erreur instanceof Error ? erreur.message : String(erreur) });
  }
};
