import { useLayoutEffect, useRef } from "react";
import { ajusterTitre } from "../ui/disposition";
import { NOM_APPLICATION } from "../ui/marque";

interface ProprietesMarque {
  largeur: number;
  telephone: boolean;
  /** Any change of this value fits the title again (screen, account). */
  declencheur?: string;
}

/** Logo, brand badge (from 1024 px) and the application name, fitted to its box on phones. */
export function MarqueEnTete({ largeur, telephone, declencheur }: ProprietesMarque) {
  const titre = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => ajusterTitre(titre.current, telephone), [telephone, largeur, declencheur]);
  return (
    <>
      <img className="entete-logo" src="/medias/logos/logo-vantro.svg" alt={`Logo ZUZ ${NOM_APPLICATION}`} />
      {largeur >= 1024 ? (
        <span className="entete-badge">
          <img src="/medias/logos/badge-vantro.svg" alt="" aria-hidden="true" />
        </span>
      ) : null}
      <span className="entete-titre" ref={titre}>
        {NOM_APPLICATION}
      </span>
    </>
  );
}

/** Header of the wizard, PIN and connection screens. */
export function EnTeteNu(p: ProprietesMarque) {
  return (
    <header className="entete entete-nu">
      <MarqueEnTete {...p} />
    </header>
  );
}
