import { NOM_APPLICATION } from "./marque";

/** Header of the wizard, PIN and connection screens: logo, brand badge (desktop widths) and the name. */
export function EnTeteNu({ largeur }: { largeur: number }) {
  return (
    <header className="entete entete-nu">
      <img className="entete-logo" src="/medias/logos/logo-vantro.svg" alt={`Logo ZUZ ${NOM_APPLICATION}`} />
      {largeur >= 1024 ? (
        <span className="entete-badge">
          <img src="/medias/logos/badge-vantro.svg" alt="" aria-hidden="true" />
        </span>
      ) : null}
      <span className="entete-titre">{NOM_APPLICATION}</span>
    </header>
  );
}
