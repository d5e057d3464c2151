// Where the list was scrolled: remembered when a form or sheet opens over it and with the module's view,
// so that Back, or opening the module again, finds the list where it was left.
import { useRef } from "react";
import type { DefinitionModule } from "../core";
import { ecrireMemoireVue, type MemoireVue } from "./memoireVue";

/** The scrolling box that holds the list: the nearest scrollable ancestor, else the page. */
function defileur(el: HTMLElement | null): HTMLElement {
  for (let p = el?.parentElement; p; p = p.parentElement) {
    const oy = getComputedStyle(p).overflowY;
    if ((oy === "auto" || oy === "scroll") && p.scrollHeight > p.clientHeight) return p;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export function useDefilementListe(config: DefinitionModule) {
  const racine = useRef<HTMLDivElement>(null);
  const memorise = useRef(0);
  // Set on opening a module: once its records are drawn, the list goes back where it was left.
  const aRestaurer = useRef(false);

  const allerA = (y: number) => requestAnimationFrame(() => defileur(racine.current).scrollTo?.(0, y));

  return {
    /** The screen's root element: the list's scrolling box is found from it. */
    racine,
    /** On opening the module: the place its remembered view was left at, restored after the first read. */
    reprendre(y: number) {
      memorise.current = y;
      aRestaurer.current = y > 0;
    },
    /** Once the records are drawn: back to the remembered place, if the module was just opened. */
    restaurerSiDemande() {
      if (!aRestaurer.current) return;
      aRestaurer.current = false;
      allerA(memorise.current);
    },
    /** Before leaving the list for a form or a sheet. */
    memoriser(vue: MemoireVue) {
      const y = defileur(racine.current).scrollTop;
      memorise.current = y;
      ecrireMemoireVue(config.id, { ...vue, scrollY: y });
    },
    /** Back on the list. */
    revenir() {
      allerA(memorise.current);
    },
  };
}
