// Icon, logo and application name at the top of the wizard and PIN cards.
export const NOM_APPLICATION = "VANTRO Logivo Pro";

export function EnTeteMarque({ sousTitre }: { sousTitre?: string }) {
  return (
    <div className="protection-marque">
      <div className="rangee protection-marque-images">
        <img src="/medias/logos/badge-vantro.svg" alt="" aria-hidden="true" width={40} height={40} />
        <img src="/medias/logos/logo-vantro.svg" alt="" aria-hidden="true" height={40} />
      </div>
      <h1 className="protection-nom-application">{NOM_APPLICATION}</h1>
      {sousTitre ? <p className="muet">{sousTitre}</p> : null}
    </div>
  );
}
