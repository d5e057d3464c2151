// The ways to send one stage due, the same on the dashboard's "Relances du jour" and on the lease's sheet:
// its WhatsApp text to the tenant's number and, for a notice or a formal notice, its A4 letter.
import { ETAPES_AVEC_LETTRE, LIBELLES_ETAPES, type EtapeDue } from "./relances";
import { TITRES_LETTRES } from "./relancesLettres";

export function BoutonsEtape({
  etape,
  locataire,
  onEnvoyer,
}: {
  etape: EtapeDue;
  /** The tenant as the buttons name them. */
  locataire: string;
  onEnvoyer: (quoi: "whatsapp" | "lettre") => void;
}) {
  const libelle = LIBELLES_ETAPES[etape.etape];
  return (
    <>
      <button
        type="button"
        className="btn btn-secondaire btn-relancer"
        aria-label={`${libelle} à ${locataire} par WhatsApp`}
        onClick={() => onEnvoyer("whatsapp")}
      >
        WhatsApp
      </button>
      {ETAPES_AVEC_LETTRE.includes(etape.etape) ? (
        <button
          type="button"
          className="btn btn-secondaire btn-relancer"
          aria-label={`Lettre « ${TITRES_LETTRES[etape.etape]} » de ${locataire}`}
          onClick={() => onEnvoyer("lettre")}
        >
          Lettre
        </button>
      ) : null}
    </>
  );
}
