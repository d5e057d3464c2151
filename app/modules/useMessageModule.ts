// The module screen's message bar: one sentence at a time, tied to a record when a record's action said it,
// so that it does not show over another record's sheet.
import { useCallback, useState } from "react";
import type { TypeMessage } from "../ui";

interface Message {
  texte: string;
  type: TypeMessage;
  /** The record the message is about; it clears when another record is opened. */
  ficheId?: string;
}

export function useMessageModule() {
  const [message, setMessage] = useState<Message | null>(null);
  const informer = useCallback(
    (texte: string, type: TypeMessage = "info") => setMessage({ texte, type }),
    [],
  );
  const signalerErreur = useCallback((texte: string) => informer(texte, "erreur"), [informer]);
  const informerPour = useCallback(
    (ficheId: string) =>
      (texte: string, type: TypeMessage = "info") =>
        setMessage({ texte, type, ficheId }),
    [],
  );
  return {
    message,
    informer,
    signalerErreur,
    /** What one record's actions report. */
    informerPour,
    effacer: useCallback(() => setMessage(null), []),
    /** Opening a record keeps only a message about that record. */
    garderPour: (ficheId: string) => setMessage((m) => (m?.ficheId === ficheId ? m : null)),
  };
}
