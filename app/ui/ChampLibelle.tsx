import type { ReactNode } from "react";

/** A control under its label, tied to it by the control's id. */
export function ChampLibelle({
  id,
  libelle,
  children,
}: {
  id: string;
  libelle: string;
  children: ReactNode;
}) {
  return (
    <div>
      <label className="libelle" htmlFor={id}>
        {libelle}
      </label>
      {children}
    </div>
  );
}
