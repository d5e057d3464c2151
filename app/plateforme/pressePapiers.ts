// Copying text. The clipboard API exists only in secure contexts (not on a page over plain http on the local
// network): there the text shown is selected instead, and copied when the browser still allows the old
// copy command, so the user can always finish by hand.

/** "copie": the text is in the clipboard; "selection": it is only selected on screen. */
export type ResultatCopie = "copie" | "selection";

/** Selects the text where the element shows it (exactly, when one of its text nodes holds it). */
function selectionner(element: HTMLElement, texte: string): boolean {
  const selection = globalThis.getSelection?.();
  if (!selection || typeof document.createRange !== "function") return false;
  const plage = document.createRange();
  const noeud = Array.from(element.childNodes).find(
    (n) => n.nodeType === Node.TEXT_NODE && (n.textContent ?? "").includes(texte),
  );
  if (noeud) {
    const debut = (noeud.textContent ?? "").indexOf(texte);
    plage.setStart(noeud, debut);
    plage.setEnd(noeud, debut + texte.length);
  } else {
    plage.selectNodeContents(element);
  }
  selection.removeAllRanges();
  selection.addRange(plage);
  return true;
}

/**
 * Copies the text; `element` is where that text is shown, selected when the clipboard cannot be written.
 * Throws an Error naming what failed when neither is possible.
 */
export async function copierTexte(texte: string, element?: HTMLElement | null): Promise<ResultatCopie> {
  let raison = "presse-papiers indisponible dans ce navigateur";
  const pressePapiers = typeof navigator === "undefined" ? undefined : navigator.clipboard;
  if (pressePapiers?.writeText) {
    try {
      await pressePapiers.writeText(texte);
      return "copie";
    } catch (e) {
      raison = `presse-papiers refusé (${e instanceof Error ? e.message : String(e)})`;
    }
  }
  if (!element || !selectionner(element, texte))
    throw new Error(`${raison}, et le texte ne peut être sélectionné`);
  try {
    if (typeof document.execCommand === "function" && document.execCommand("copy")) return "copie";
  } catch {
    // The old command is gone or refused: the selection is left for the user.
  }
  return "selection";
}

export const MESSAGE_COPIE_MANUELLE =
  "Copie automatique indisponible dans ce navigateur : le texte est sélectionné à l'écran, copiez-le avec Ctrl+C (ou un appui long).";
