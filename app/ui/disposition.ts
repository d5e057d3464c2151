// Phone layout test, on-screen keyboard mark and header title fitting.
import { useEffect, useState } from "react";

export interface Fenetre {
  largeur: number;
  hauteur: number;
  pointeurGrossier: boolean;
}

/** At most 639 px wide, or a coarse pointer in a window at most 500 px high and 920 px wide (landscape). */
export function estDispositionTelephone({ largeur, hauteur, pointeurGrossier }: Fenetre): boolean {
  return largeur <= 639 || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

/** A phone on its side: the bars get shorter. */
export function estPaysageTelephone({ largeur, hauteur, pointeurGrossier }: Fenetre): boolean {
  return pointeurGrossier && hauteur <= 500 && largeur <= 920;
}

/** The window as the page sees it; an unreadable size counts as 1024 × 800. */
export function lireFenetre(): Fenetre {
  const largeur = typeof window !== "undefined" && window.innerWidth > 0 ? window.innerWidth : 1024;
  const hauteur = typeof window !== "undefined" && window.innerHeight > 0 ? window.innerHeight : 800;
  let pointeurGrossier: boolean;
  try {
    pointeurGrossier = window.matchMedia("(pointer: coarse)").matches;
  } catch {
    pointeurGrossier = false;
  }
  return { largeur, hauteur, pointeurGrossier };
}

/** Follows resize and orientation changes. */
export function useFenetre(): Fenetre {
  const [fenetre, setFenetre] = useState(lireFenetre);
  useEffect(() => {
    const maj = () =>
      setFenetre((avant) => {
        const f = lireFenetre();
        return f.largeur === avant.largeur &&
          f.hauteur === avant.hauteur &&
          f.pointeurGrossier === avant.pointeurGrossier
          ? avant
          : f;
      });
    window.addEventListener("resize", maj);
    window.addEventListener("orientationchange", maj);
    return () => {
      window.removeEventListener("resize", maj);
      window.removeEventListener("orientationchange", maj);
    };
  }, []);
  return fenetre;
}

const TYPES_SANS_CLAVIER = new Set([
  "checkbox",
  "radio",
  "range",
  "file",
  "button",
  "submit",
  "reset",
  "color",
  "image",
]);

/** A focused element that brings up the on-screen keyboard. */
export function ouvreClavier(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag === "INPUT")
    return !TYPES_SANS_CLAVIER.has(((el as HTMLInputElement).type || "text").toLowerCase());
  return false;
}

/**
 * Marks the page (body data-clavier-ouvert) while the on-screen keyboard is probably open, on windows
 * narrower than 640 px: the visual viewport shrank below 78 % of the window, or a text input has focus.
 */
export function useMarqueClavier(): void {
  useEffect(() => {
    let minuterie: ReturnType<typeof setTimeout> | null = null;
    const verifier = () => {
      const etroit = window.innerWidth < 640;
      const vv = window.visualViewport;
      const reduit = !!vv && vv.height < window.innerHeight * 0.78;
      const ouvert = etroit && (reduit || ouvreClavier(document.activeElement));
      if (ouvert) document.body.dataset.clavierOuvert = "1";
      else delete document.body.dataset.clavierOuvert;
    };
    const plusTard = () => {
      if (minuterie !== null) clearTimeout(minuterie);
      minuterie = setTimeout(verifier, 40);
    };
    verifier();
    window.visualViewport?.addEventListener("resize", verifier);
    window.addEventListener("resize", verifier);
    document.addEventListener("focusin", verifier);
    document.addEventListener("focusout", plusTard);
    return () => {
      if (minuterie !== null) clearTimeout(minuterie);
      window.visualViewport?.removeEventListener("resize", verifier);
      window.removeEventListener("resize", verifier);
      document.removeEventListener("focusin", verifier);
      document.removeEventListener("focusout", plusTard);
      delete document.body.dataset.clavierOuvert;
    };
  }, []);
}

export interface PasAjustement {
  taillePx: number;
  espacementEm: number;
}

/**
 * One step of the title fitting: shrink to 11.2 px, then tighten the spacing to −0.04 em, then shrink
 * to 10 px. Null when nothing is left to try.
 */
export function pasSuivant({ taillePx, espacementEm }: PasAjustement): PasAjustement | null {
  const arrondi = (v: number) => Math.round(v * 1000) / 1000;
  if (taillePx - 0.4 >= 11.2 - 1e-9) return { taillePx: arrondi(taillePx - 0.4), espacementEm };
  if (espacementEm - 0.005 >= -0.04 - 1e-9) return { taillePx, espacementEm: arrondi(espacementEm - 0.005) };
  if (taillePx - 0.3 >= 10 - 1e-9) return { taillePx: arrondi(taillePx - 0.3), espacementEm };
  return null;
}

/** Fits the header title to its box on phones; removes the inline style elsewhere. */
export function ajusterTitre(el: HTMLElement | null, telephone: boolean): void {
  if (!el) return;
  if (!telephone) {
    el.style.removeProperty("font-size");
    el.style.removeProperty("letter-spacing");
    return;
  }
  if (el.clientWidth < 40) return;
  let pas: PasAjustement = { taillePx: 16.5, espacementEm: 0 };
  const appliquer = () => {
    el.style.fontSize = `${pas.taillePx}px`;
    el.style.letterSpacing = pas.espacementEm === 0 ? "normal" : `${pas.espacementEm}em`;
  };
  appliquer();
  for (let i = 0; i < 60 && el.scrollWidth - el.clientWidth > 0.5; i++) {
    const suivant = pasSuivant(pas);
    if (!suivant) break;
    pas = suivant;
    appliquer();
  }
}
