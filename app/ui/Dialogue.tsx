import { useEffect, useId, useRef, type ReactNode } from "react";
import { useFermetureEchap } from "./pileDialogues";

const FOCALISABLES =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface ProprietesDialogue {
  /** Shown as the heading and used as the dialog's accessible name, unless `nomAccessible` is given. */
  titre: string;
  /** Accessible name when it differs from the visible heading. */
  nomAccessible?: string;
  /** Escape and the backdrop call it; omit it for a dialog that must be answered by its buttons. */
  onFermer?: () => void;
  children?: ReactNode;
  /** Buttons at the bottom, right-aligned. */
  actions?: ReactNode;
  /** Wider box (tables, previews). */
  large?: boolean;
  /** Optional extra class on the box. */
  className?: string;
}

/**
 * In-page modal. Native dialog boxes are never used: confirmations and warnings live in the page.
 * Focus moves inside on open, Tab cycles within, Escape closes the topmost dialog wherever the focus is,
 * and focus returns where it was on close.
 */
export function Dialogue({
  titre,
  nomAccessible,
  onFermer,
  children,
  actions,
  large,
  className,
}: ProprietesDialogue) {
  const idTitre = useId();
  const boite = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  useEffect(() => {
    fermer.current = onFermer;
  });
  useFermetureEchap(onFermer);

  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    const el = boite.current;
    if (el && !el.contains(document.activeElement)) {
      const premier = el.querySelector<HTMLElement>(FOCALISABLES);
      (premier ?? el).focus();
    }
    return () => {
      if (precedent && document.contains(precedent)) precedent.focus();
    };
  }, []);

  function surTouche(e: React.KeyboardEvent<HTMLDivElement>) {
    if (e.key !== "Tab" || !boite.current) return;
    const elements = Array.from(boite.current.querySelectorAll<HTMLElement>(FOCALISABLES));
    if (elements.length === 0) {
      e.preventDefault();
      return;
    }
    const premier = elements[0];
    const dernier = elements[elements.length - 1];
    const actif = document.activeElement;
    if (e.shiftKey && (actif === premier || actif === boite.current)) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && actif === dernier) {
      e.preventDefault();
      premier.focus();
    }
  }

  return (
    <div
      className="dialogue-fond"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) fermer.current?.();
      }}
    >
      <div
        ref={boite}
        className={["dialogue", large ? "dialogue-large" : "", className ?? ""].filter(Boolean).join(" ")}
        role="dialog"
        aria-modal="true"
        aria-labelledby={nomAccessible ? undefined : idTitre}
        aria-label={nomAccessible}
        tabIndex={-1}
        onKeyDown={surTouche}
      >
        <h2 id={idTitre} className="dialogue-titre">
          {titre}
        </h2>
        <div className="dialogue-corps">{children}</div>
        {actions ? <div className="dialogue-actions">{actions}</div> : null}
      </div>
    </div>
  );
}
