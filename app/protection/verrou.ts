// Automatic lock of the main device: 15 minutes without a key or pointer press, or 15 minutes in the
// background. Date.now and setInterval are read at call time so fake timers drive it in tests.
import { useCallback, useEffect, useRef } from "react";
import { effacerMarqueurSession, RAISON_ARRIERE_PLAN, RAISON_INACTIVITE } from "./session";

export const DELAI_VERROU_MS = 900_000;
export const PERIODE_CONTROLE_MS = 15_000;

export interface ControleurVerrou {
  /** Starts (or restarts) the inactivity clock: at sign-in, unlock or account creation. */
  demarrer(): void;
  arreter(): void;
  /** A pointer or key press. */
  activite(): void;
  /** The document became hidden (true) or visible again (false). */
  visibilite(cache: boolean): void;
  /** Every lock goes through here: the marker is removed, the clock stops, the application shows the PIN screen. */
  verrouiller(raison: string): void;
}

export function creerControleurVerrou(onVerrouiller: (raison: string) => void): ControleurVerrou {
  let derniereActivite = 0;
  let cacheDepuis: number | null = null;
  let minuterie: ReturnType<typeof setInterval> | null = null;

  const arreter = () => {
    if (minuterie !== null) clearInterval(minuterie);
    minuterie = null;
    cacheDepuis = null;
  };
  const verrouiller = (raison: string) => {
    arreter();
    effacerMarqueurSession();
    onVerrouiller(raison);
  };
  return {
    demarrer() {
      arreter();
      derniereActivite = Date.now();
      minuterie = setInterval(() => {
        if (Date.now() - derniereActivite >= DELAI_VERROU_MS) verrouiller(RAISON_INACTIVITE);
      }, PERIODE_CONTROLE_MS);
    },
    arreter,
    activite() {
      derniereActivite = Date.now();
    },
    visibilite(cache) {
      if (minuterie === null) return;
      if (cache) {
        cacheDepuis = Date.now();
        return;
      }
      const depuis = cacheDepuis;
      cacheDepuis = null;
      if (depuis !== null && Date.now() - depuis >= DELAI_VERROU_MS) verrouiller(RAISON_ARRIERE_PLAN);
    },
    verrouiller,
  };
}

/**
 * The application's hook: while `actif` (an account signed in, not locked) it listens to the window and the
 * document and runs the inactivity check. Returns the lock operation for the padlock button and menus.
 */
export function useVerrouSession(
  actif: boolean,
  onVerrouiller: (raison: string) => void,
): (raison: string) => void {
  const rappel = useRef(onVerrouiller);
  useEffect(() => {
    rappel.current = onVerrouiller;
  }, [onVerrouiller]);
  const controleur = useRef<ControleurVerrou | null>(null);
  if (controleur.current === null) controleur.current = creerControleurVerrou((r) => rappel.current(r));

  useEffect(() => {
    const c = controleur.current;
    if (!actif || !c) return;
    c.demarrer();
    const surActivite = () => c.activite();
    const surVisibilite = () => c.visibilite(document.visibilityState === "hidden");
    window.addEventListener("pointerdown", surActivite);
    window.addEventListener("keydown", surActivite);
    document.addEventListener("visibilitychange", surVisibilite);
    return () => {
      window.removeEventListener("pointerdown", surActivite);
      window.removeEventListener("keydown", surActivite);
      document.removeEventListener("visibilitychange", surVisibilite);
      c.arreter();
    };
  }, [actif]);

  return useCallback((raison: string) => controleur.current?.verrouiller(raison), []);
}
