// @vitest-environment jsdom
import { useState } from "react";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApercuA4, type ProprietesApercuA4 } from "./ApercuA4";

afterEach(cleanup);

function proprietes(extra: Partial<ProprietesApercuA4> = {}): ProprietesApercuA4 {
  return {
    titre: "État — Locations",
    dateDocument: "12/12/2026",
    structure: { nomOrganisme: "Mon Entreprise", niveaux: ["Direction"], villeSignature: "Brazzaville" },
    orientation: "portrait",
    typeDocument: "liste",
    entetes: ["N°", "Montant"],
    lignes: Array.from({ length: 17 }, (_, i) => [`Q-${i + 1}`, i === 0 ? "<b>gras</b>" : "10 FCFA"]),
    ligneTotaux: ["TOTAL (17)", "170 FCFA"],
    alignements: ["left", "right"],
    signable: true,
    ...extra,
  };
}

const dialogue = () => screen.getByRole("dialog", { name: "Visualiseur PDF A4 : État — Locations" });

describe("aperçu A4", () => {
  it("17 lignes en portrait : deux pages, en-tête répété, totaux et signature en dernière page", async () => {
    const u = userEvent.setup();
    render(<ApercuA4 {...proprietes()} />);
    expect(within(dialogue()).getByText("Page 1 / 2")).toBeTruthy();
    expect(screen.getAllByRole("row")).toHaveLength(17);
    expect(screen.queryByText("TOTAL (17)")).toBeNull();
    expect(screen.queryByText(/Fait à/)).toBeNull();
    expect(screen.getByText("<b>gras</b>")).toBeTruthy();
    expect(screen.getByText("Format Portrait (A4 vertical) (210 × 297 mm) · 2 colonnes")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Préc." })).toHaveProperty("disabled", true);
    await u.click(screen.getByRole("button", { name: "Suiv." }));
    expect(screen.getByText("Page 2 / 2")).toBeTruthy();
    expect(screen.getAllByRole("columnheader").map((c) => c.textContent)).toEqual(["N°", "Montant"]);
    expect(screen.getByText("TOTAL (17)")).toBeTruthy();
    expect(screen.getByText("Fait à Brazzaville, le 12/12/2026")).toBeTruthy();
    expect(screen.getByText("A4 Portrait · Page 2 / 2")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Suiv." })).toHaveProperty("disabled", true);
  });

  it.each([["Fermer le visualiseur documentaire"], ["Retour à l'écran précédent"]])(
    "« %s » rend le focus au bouton qui a ouvert l'aperçu",
    async (fermer) => {
      function Ecran() {
        const [ouvert, setOuvert] = useState(false);
        return (
          <>
            <button type="button" onClick={() => setOuvert(true)}>
              Aperçu A4
            </button>
            {ouvert ? <ApercuA4 {...proprietes({ onFermer: () => setOuvert(false) })} /> : null}
          </>
        );
      }
      const u = userEvent.setup();
      render(<Ecran />);
      await u.click(screen.getByRole("button", { name: "Aperçu A4" }));
      expect(dialogue().contains(document.activeElement)).toBe(true);
      await u.click(screen.getByRole("button", { name: fermer }));
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(document.activeElement).toBe(screen.getByRole("button", { name: "Aperçu A4" }));
    },
  );

  it("en paysage, 10 lignes par page ; une fiche tient sur une page", () => {
    const { unmount } = render(<ApercuA4 {...proprietes({ orientation: "landscape" })} />);
    expect(screen.getByText("Page 1 / 2")).toBeTruthy();
    unmount();
    render(<ApercuA4 {...proprietes({ typeDocument: "fiche", lignes: proprietes().lignes.slice(0, 11) })} />);
    expect(screen.getByText("Page 1 / 1")).toBeTruthy();
  });

  it("zoom : pas de 12 %, jamais sous 20 %", async () => {
    const u = userEvent.setup();
    render(<ApercuA4 {...proprietes()} />);
    const arriere = screen.getByRole("button", { name: "Zoom arrière" });
    for (let i = 0; i < 8; i++) await u.click(arriere);
    expect(screen.getByText("20 %")).toBeTruthy();
    await u.click(screen.getByRole("button", { name: "Zoom avant" }));
    expect(screen.getByText("32 %")).toBeTruthy();
  });

  it("orientation, fermeture par Échap, statut pendant l'impression et boutons facultatifs", async () => {
    const u = userEvent.setup();
    const onChangerOrientation = vi.fn();
    const onFermer = vi.fn();
    let finir: () => void = () => undefined;
    const onImprimer = vi.fn(() => new Promise<void>((ok) => (finir = ok)));
    render(
      <ApercuA4 {...proprietes({ onChangerOrientation, onFermer, onImprimer, statutOperation: "Prêt." })} />,
    );
    expect(screen.queryByRole("button", { name: "Partager" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Externe" })).toBeNull();
    const groupe = screen.getByRole("group", { name: "Orientation A4" });
    expect(within(groupe).getByRole("button", { name: "Portrait" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    await u.click(within(groupe).getByRole("button", { name: "Paysage" }));
    expect(onChangerOrientation).toHaveBeenCalledWith("landscape");
    expect(screen.getByRole("status").textContent).toBe("Prêt.");
    await u.click(screen.getByRole("button", { name: "Imprimer" }));
    expect(screen.getByRole("status").textContent).toBe("Ouverture de la boîte d'impression A4 Portrait…");
    finir();
    await vi.waitFor(() => expect(screen.getByRole("status").textContent).toBe("Prêt."));
    await u.keyboard("{Escape}");
    expect(onFermer).toHaveBeenCalled();
  });

  it("« Partager » sans action dédiée produit le PDF et l'enregistre sous le nom donné", async () => {
    const u = userEvent.setup();
    const appeler = vi.fn(async () => "/docs/module2-portrait.pdf");
    (window as unknown as Record<string, unknown>).__VANTRO_HOTE__ = { appeler };
    try {
      render(
        <ApercuA4
          {...proprietes({
            genererPdfBase64: async () => "UERG",
            nomFichierPdf: "module2-portrait.pdf",
            onOuvrirExterne: vi.fn(),
          })}
        />,
      );
      expect(screen.getByRole("button", { name: "Externe" }).title).toBe(
        "Ouvrir dans une application PDF externe (facultatif)",
      );
      await u.click(screen.getByRole("button", { name: "Partager" }));
      await vi.waitFor(() =>
        expect(screen.getByRole("status").textContent).toBe(
          "Fichier prêt à partager : /docs/module2-portrait.pdf",
        ),
      );
      expect(appeler).toHaveBeenCalledWith(
        "enregistrer_fichier_local",
        expect.objectContaining({ nomFichier: "module2-portrait.pdf" }),
      );
    } finally {
      delete (window as unknown as Record<string, unknown>).__VANTRO_HOTE__;
    }
  });
});
