// Escape closes the topmost open dialog wherever the focus is: on a field inside it, or on the page itself
// after a button that was disabled while it worked let the focus fall. Every modal registers while open;
// the last one opened is on top.
import { useEffect, useRef } from "react";

interface Entree {
  fermer(): (() => void) | undefined;
}

const pile: Entree[] = [];

function surTouche(e: KeyboardEvent) {
  if (e.key !== "Escape" || e.defaultPrevented) return;
  // An open calendar of a date field closes first, on its own.
  if (document.body.dataset.calendrierOuvert) return;
  const fermer = pile[pile.length - 1]?.fermer();
  // A dialog without a close action must be answered by its buttons: Escape leaves it and the ones below.
  e.preventDefault();
  e.stopPropagation();
  fermer?.();
}

/** Registers an open modal; Escape calls `onFermer` while it is the topmost one. */
export function useFermetureEchap(onFermer: (() => void) | undefined): void {
  const courant = useRef(onFermer);
  useEffect(() => {
    courant.current = onFermer;
  });
  useEffect(() => {
    const entree: Entree = { fermer: () => courant.current };
    if (pile.length === 0) document.addEventListener("keydown", surTouche);
    pile.push(entree);
    return () => {
      const i = pile.indexOf(entree);
      if (i >= 0) pile.splice(i, 1);
      if (pile.length === 0) document.removeEventListener("keydown", surTouche);
    };
  }, []);
}
