// Modal panel whose accessible name differs from its visible title (row actions, quick creation).
import { useEffect, useRef, type ReactNode } from "react";
import { useFermetureEchap } from "../ui";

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
  useFermetureEchap(onFermer);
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
      >
        {children}
      </div>
    </div>
  );
}
