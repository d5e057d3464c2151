// @vitest-environment jsdom
// Copy buttons where the clipboard API is missing (a page over plain http) or refused.
import { copierTexte } from "./pressePapiers";

const LIEN = "http://10.77.77.77:8787/rejoindre-equipe?invite=004217";

function paragraphe(): HTMLElement {
  const p = document.createElement("p");
  p.textContent = `Lien exact : ${LIEN}`;
  document.body.replaceChildren(p);
  return p;
}

type Cas = [
  string,
  {
    writeText?: () => Promise<void>;
    execCommand?: () => boolean;
    element: boolean;
  },
  "copie" | "selection" | RegExp,
];

const CAS: Cas[] = [
  ["presse-papiers disponible", { writeText: () => Promise.resolve(), element: true }, "copie"],
  ["sans presse-papiers, ancienne commande acceptée", { execCommand: () => true, element: true }, "copie"],
  [
    "sans presse-papiers, ancienne commande refusée",
    { execCommand: () => false, element: true },
    "selection",
  ],
  ["sans presse-papiers ni ancienne commande", { element: true }, "selection"],
  [
    "presse-papiers refusé, sélection seule",
    { writeText: () => Promise.reject(new Error("Document is not focused.")), element: true },
    "selection",
  ],
  ["ni presse-papiers ni texte à sélectionner", { element: false }, /^presse-papiers indisponible/],
  [
    "presse-papiers refusé sans texte à sélectionner",
    { writeText: () => Promise.reject(new Error("non")), element: false },
    /^presse-papiers refusé \(non\), et le texte ne peut être sélectionné$/,
  ],
];

describe("copierTexte", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    Reflect.deleteProperty(document, "execCommand");
    getSelection()?.removeAllRanges();
  });

  it.each(CAS)("%s", async (_cas, { writeText, execCommand, element }, attendu) => {
    const ecrit = vi.fn(writeText);
    vi.stubGlobal("navigator", { ...navigator, clipboard: writeText ? { writeText: ecrit } : undefined });
    const commande = vi.fn(execCommand);
    if (execCommand) Object.defineProperty(document, "execCommand", { value: commande, configurable: true });
    const cible = element ? paragraphe() : null;

    const resultat = copierTexte(LIEN, cible);
    if (attendu instanceof RegExp) {
      await expect(resultat).rejects.toThrow(attendu);
      return;
    }
    expect(await resultat).toBe(attendu);
    if (writeText) expect(ecrit).toHaveBeenCalledWith(LIEN);
    // Whenever the clipboard API did not take it, exactly the text is selected on screen, prefix left out.
    const parApi = writeText !== undefined && attendu === "copie";
    expect(getSelection()?.toString()).toBe(parApi ? "" : LIEN);
    if (execCommand) expect(commande).toHaveBeenCalledWith("copy");
  });
});
