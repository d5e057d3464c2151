// The invitation just created or renewed: code, exact link, message, copy and WhatsApp, and its QR code.
import { useRef } from "react";
import type { Invitation } from "./invitations";
import { qrCodeSvg } from "../core";

export interface ProprietesBlocInvitation {
  invitation: Invitation;
  message: string;
  /** Given where the text is shown, to select it when the clipboard cannot be written. */
  onCopierLien: (element: HTMLElement | null) => void;
  onCopierMessage: (element: HTMLElement | null) => void;
  onWhatsApp: () => void;
}

export function BlocInvitation({
  invitation,
  message,
  onCopierLien,
  onCopierMessage,
  onWhatsApp,
}: ProprietesBlocInvitation) {
  const lien = useRef<HTMLParagraphElement>(null);
  const texte = useRef<HTMLPreElement>(null);
  return (
    <section className="carte equipe-invitation" aria-label="Invitation affichée">
      <div className="pile equipe-invitation-texte">
        <p>
          <strong>{`Code d'invitation 15 minutes : ${invitation.code}`}</strong>
        </p>
        <p className="equipe-lien" ref={lien}>{`Lien exact : ${invitation.lien_local}`}</p>
        <pre className="equipe-message" ref={texte}>
          {message}
        </pre>
        <div className="rangee">
          <button type="button" className="btn btn-secondaire" onClick={() => onCopierLien(lien.current)}>
            Copier le lien
          </button>
          <button type="button" className="btn btn-secondaire" onClick={() => onCopierMessage(texte.current)}>
            Copier l'invitation
          </button>
          <button type="button" className="btn btn-primaire" onClick={onWhatsApp}>
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      <figure className="equipe-qr">
        <img
          src={qrCodeSvg(invitation.lien_local, 200)}
          width={176}
          height={176}
          alt={`QR Code invitation ${invitation.code}`}
        />
        <figcaption>Scanner pour rejoindre</figcaption>
      </figure>
    </section>
  );
}
