// Draws only the rows near the viewport, so a list of tens of thousands of records stays responsive.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

const MARGE = 12;
const HAUTEUR_DEFAUT = 44;
/** Below this many rows everything is drawn: simpler for printing and for assistive technology. */
export const SEUIL_FENETRE = 150;

export interface FenetreLignes {
  debut: number;
  fin: number;
  hauteurLigne: number;
}

export function calculerFenetre(
  total: number,
  haut: number,
  hauteurVue: number,
  hauteurLigne: number,
): { debut: number; fin: number } {
  if (total <= SEUIL_FENETRE) return { debut: 0, fin: total };
  const premier = Math.floor(Math.max(0, -haut) / hauteurLigne);
  const debut = Math.max(0, Math.min(total, premier - MARGE));
  const fin = Math.min(total, premier + Math.ceil(hauteurVue / hauteurLigne) + MARGE);
  return { debut, fin: Math.max(fin, Math.min(total, debut + 1)) };
}

/** `corps` is the table body; its top edge against the viewport says which rows are in view. */
export function useFenetreLignes(total: number, corps: RefObject<HTMLElement | null>): FenetreLignes {
  const [hauteurLigne, setHauteurLigne] = useState(HAUTEUR_DEFAUT);
  const [fenetre, setFenetre] = useState(() => calculerFenetre(total, 0, 900, HAUTEUR_DEFAUT));
  const hauteur = useRef(hauteurLigne);
  hauteur.current = hauteurLigne;

  useLayoutEffect(() => {
    const ligne = corps.current?.querySelector<HTMLElement>("tr[data-ligne]");
    const h = ligne?.offsetHeight;
    if (h && h > 0 && h !== hauteurLigne) setHauteurLigne(h);
  }, [corps, hauteurLigne, total]);

  useEffect(() => {
    const maj = () => {
      const el = corps.current;
      const haut = el ? el.getBoundingClientRect().top : 0;
      const suivante = calculerFenetre(total, haut, window.innerHeight || 800, hauteur.current);
      setFenetre((f) => (f.debut === suivante.debut && f.fin === suivante.fin ? f : suivante));
    };
    maj();
    document.addEventListener("scroll", maj, { capture: true, passive: true });
    window.addEventListener("resize", maj);
    return () => {
      document.removeEventListener("scroll", maj, { capture: true });
      window.removeEventListener("resize", maj);
    };
  }, [total, hauteurLigne, corps]);

  const fin = Math.min(fenetre.fin, total);
  return { debut: Math.min(fenetre.debut, fin), fin, hauteurLigne };
}
