export type TypeMessage = "info" | "succes" | "erreur" | "avertissement";

export interface ProprietesBarreMessage {
  message: string | null | undefined;
  type?: TypeMessage;
  /** When given, the bar shows a close button. */
  onFermer?: () => void;
}

/** The one-sentence outcome of an operation, at the top of its screen. Errors are announced as alerts. */
export function BarreMessage({ message, type = "info", onFermer }: ProprietesBarreMessage) {
  if (!message) return null;
  return (
    <div
      className={`barre-message barre-message--${type}`}
      role={type === "erreur" ? "alert" : "status"}
      aria-live={type === "erreur" ? "assertive" : "polite"}
    >
      <span className="barre-message-texte">{message}</span>
      {onFermer ? (
        <button
          type="button"
          className="btn btn-discret btn-icone"
          aria-label="Fermer le message"
          onClick={onFermer}
        >
          ×
        </button>
      ) : null}
    </div>
  );
}
