import { srcMedia } from "./mediasEnMemoire";

/** An icon of the set under /icones/ by name. Decorative: the button or link around it carries the name. */
export function Icone({ nom, taille = 20, className }: { nom: string; taille?: number; className?: string }) {
  return (
    <img
      className={className ? `icone ${className}` : "icone"}
      src={srcMedia(`/icones/${nom}.svg`)}
      alt=""
      aria-hidden="true"
      width={taille}
      height={taille}
      draggable={false}
    />
  );
}
