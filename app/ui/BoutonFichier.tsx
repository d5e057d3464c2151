import { useRef, type ChangeEvent, type ReactNode } from "react";

export interface ProprietesBoutonFichier {
  /** Accessible name of the hidden file input. */
  libelleFichier: string;
  accept: string;
  onChange: (e: ChangeEvent<HTMLInputElement>) => void;
  disabled?: boolean;
  /** On phones: straight to the camera ("environment") instead of the file chooser. */
  capture?: "environment" | "user";
  multiple?: boolean;
  /** The visible button's content. */
  children: ReactNode;
}

/** A button that opens the file chooser of a hidden input (kept out of the tab order). */
export function BoutonFichier(p: ProprietesBoutonFichier) {
  const choix = useRef<HTMLInputElement>(null);
  return (
    <>
      <input
        ref={choix}
        className="fichier-cache"
        type="file"
        accept={p.accept}
        aria-label={p.libelleFichier}
        capture={p.capture}
        multiple={p.multiple}
        tabIndex={-1}
        onChange={p.onChange}
      />
      <button
        type="button"
        className="btn btn-secondaire"
        disabled={p.disabled}
        onClick={() => choix.current?.click()}
      >
        {p.children}
      </button>
    </>
  );
}
