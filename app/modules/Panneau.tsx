// Modal panel whose accessible name differs from its visible title (row actions, quick creation).
import { useEffect, useRef, type ReactNode } from "react";

export function Panneau({
  nom,
  onFermer,
  className,
  children,
}: {
  nom: string;
  onFermer: () => void;
  className?: string;
  children: ReactNode;
}) {
  const boite = useRef<HTMLDivElement>(null);
  useEffect(() => {
    boite.current?.querySelector<HTMLElement>("button, input, select, textarea")?.focus();
  }, []);
  return (
    <div
      className="dialogue-fond"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onFermer();
      }}
    >
      <div
        ref={boite}
        className={["dialogue", className ?? ""].join(" ")}
        role="dialog"
        aria-modal="true"
        aria-label={nom}
        onKeyDown={(e) => {
          // The date field's calendar inside handles its own Escape first.
          if (e.key === "Escape" && !document.body.dataset.calendrierOuvert) {
            e.stopPropagation();
            onFermer();
          }
        }}
      >
        {children}
      </div>
    </div>
  );
}
