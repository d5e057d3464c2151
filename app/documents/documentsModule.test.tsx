// @vitest-environment jsdom
import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { moduleParId, type ValeursFiche } from "../core";
import { BarreAlignement, useAlignementTableau } from "./alignement";
import {
  ActionsDocumentsFiche,
  BarreOutilsDocuments,
  useDocumentsModule,
  type DocumentsModule,
  type EnteteFiche,
} from "./documentsModule";
import { CLE_ORIENTATION, orientationPour } from "./orientation";
import { preferencesTableau } from "./preferencesTableau";

const locations = moduleParId("module2");
const fiches: ValeursFiche[] = [
  { id: "r1", reference_loyer: "QTT-1", locataire_nom: "Awa", montant_total: 110000, reste_a_payer: 0 },
  { id: "r2", reference_loyer: "QTT-2", locataire_nom: "Bruno", montant_total: 90000, reste_a_payer: 5000 },
];
const fen = window as unknown as Record<string, unknown>;
let appeler: ReturnType<typeof vi.fn>;

beforeEach(() => {
  appeler = vi.fn(
    async (_nom: string, args: Record<string, unknown>) =>
      `/docs/VANTRO Logivo Pro/${String(args.nomFichier)}`,
  );
  fen.__VANTRO_HOTE__ = { appeler };
});
afterEach(() => {
  cleanup();
  delete fen.__VANTRO_HOTE__;
  localStorage.clear();
});

let docs: DocumentsModule;
function Ecran({
  peutEcrire = true,
  enregistrer,
  enteteFiche,
}: {
  peutEcrire?: boolean;
  enregistrer?: (v: ValeursFiche) => Promise<unknown>;
  enteteFiche?: (f: ValeursFiche) => EnteteFiche | undefined;
}) {
  const [message, setMessage] = useState("");
  const [importe, setImporte] = useState(0);
  docs = useDocumentsModule({
    module: locations,
    structure: { nomOrganisme: "Mon Entreprise", devise: "FCFA" },
    peutEcrire,
    informer: setMessage,
    enregistrer,
    onImporte: () => setImporte((n) => n + 1),
    enteteFiche,
  });
  const alignement = useAlignementTableau(locations.id);
  return (
    <div>
      <BarreOutilsDocuments
        documents={docs}
        fiches={fiches}
        alignement={{
          actif: alignement.actif,
          nombre: alignement.nombre,
          basculer: () => alignement.basculer({ id: "r1", cle: "reference_loyer" }),
        }}
      />
      {alignement.actif && <BarreAlignement alignement={alignement} module={locations} fiches={fiches} />}
      <button type="button" onClick={() => alignement.doubleCliquer("__header__", "locataire_nom")}>
        double-clic en-tête
      </button>
      <ActionsDocumentsFiche documents={docs} fiche={fiches[0]} />
      <button
        type="button"
        onClick={() => setMessage("Encaissement de 120 000 FCFA enregistré (loyer soldé).")}
      >
        encaisser ailleurs
      </button>
      <p data-testid="message">{message}</p>
      <p data-testid="importe">{importe}</p>
      {docs.apercu}
    </div>
  );
}

const message = () => screen.getByTestId("message").textContent;

describe("outils documentaires de l'écran de module", () => {
  it("aperçu de la liste : titre, orientation stockée, enregistrement avec le libellé d'orientation", async () => {
    const u = userEvent.setup();
    render(<Ecran />);
    await u.click(screen.getAllByRole("button", { name: "Aperçu" })[0]);
    const d = screen.getByRole("dialog", { name: "Visualiseur PDF A4 : État — Locations, baux et loyers" });
    expect(within(d).getByText("Format Paysage (A4 horizontal) (297 × 210 mm) · 9 colonnes")).toBeTruthy();
    await u.click(
      within(within(d).getByRole("group", { name: "Orientation A4" })).getByRole("button", {
        name: "Portrait",
      }),
    );
    expect(orientationPour("liste")).toBe("portrait");
    expect(within(d).getByText("Format Portrait (A4 vertical) (210 × 297 mm) · 6 colonnes")).toBeTruthy();
    await u.click(within(d).getByRole("button", { name: "Enregistrer PDF" }));
    await vi.waitFor(
      () =>
        expect(message()).toMatch(
          /^Fichier enregistré dans : .*module2-portrait-\d+\.pdf \(Portrait \(A4 vertical\)\)$/,
        ),
      {
        timeout: 20_000,
      },
    );
    const args = appeler.mock.calls[0][1] as Record<string, unknown>;
    expect(args.ouvrirApres).toBe(false);
    expect(String(args.contenuBase64).startsWith("JVBERi0")).toBe(true);
    await u.click(within(d).getByRole("button", { name: "Externe" }));
    await vi.waitFor(() => expect(appeler).toHaveBeenCalledTimes(2), { timeout: 20_000 });
    expect((appeler.mock.calls[1][1] as Record<string, unknown>).ouvrirApres).toBe(true);
    act(() => expect(docs.fermerApercu()).toBe(true));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(docs.fermerApercu()).toBe(false);
  }, 40_000);

  it.each([
    ["l'objet central par défaut", undefined, "Quittance loyer", null],
    [
      "le titre et la mention donnés pour la fiche",
      (f: ValeursFiche) => ({
        titre: `Fiche de suivi — quittance ${String(f.reference_loyer)}`,
        mention: "Interne",
      }),
      "Fiche de suivi — quittance QTT-1",
      "Interne",
    ],
  ])("aperçu d'une fiche : %s", async (_cas, enteteFiche, titre, mention) => {
    const u = userEvent.setup();
    render(<Ecran enteteFiche={enteteFiche} />);
    await u.click(screen.getAllByRole("button", { name: "Aperçu" }).at(-1)!);
    const d = screen.getByRole("dialog", { name: `Visualiseur PDF A4 : ${titre}` });
    expect(within(d).getByText(titre.toUpperCase())).toBeTruthy();
    expect(d.querySelector(".feuille-mention")?.textContent ?? null).toBe(mention);
  });

  it("l'aperçu d'une fiche ne reprend pas le message fait pour une autre, seulement ceux de son document", async () => {
    const u = userEvent.setup();
    render(<Ecran />);
    await u.click(screen.getByRole("button", { name: "encaisser ailleurs" }));
    await u.click(screen.getAllByRole("button", { name: "Aperçu" }).at(-1)!);
    const d = screen.getByRole("dialog", { name: "Visualiseur PDF A4 : Quittance loyer" });
    expect(d.textContent).not.toContain("Encaissement de 120 000 FCFA");
    await u.click(within(d).getByRole("button", { name: "Enregistrer PDF" }));
    await vi.waitFor(() => expect(d.textContent).toMatch(/Fichier enregistré dans : .*module2-/), {
      timeout: 20_000,
    });
  }, 40_000);

  it("fiche vierge : orientation de la liste choisie ici, sinon celle des fiches vierges", async () => {
    const u = userEvent.setup();
    localStorage.setItem(CLE_ORIENTATION, JSON.stringify({ vierge: "portrait" }));
    render(<Ecran />);
    await u.click(screen.getByRole("button", { name: "Fiche vierge" }));
    await vi.waitFor(
      () => expect(message()).toContain("fiche-vierge-module2-portrait.pdf (Portrait (A4 vertical))"),
      {
        timeout: 20_000,
      },
    );
    await u.click(
      within(
        screen.getAllByRole("group", { name: "Orientation du document A4 (impression et PDF)" })[0],
      ).getByRole("button", { name: "Paysage" }),
    );
    await u.click(screen.getByRole("button", { name: "Fiche vierge" }));
    await vi.waitFor(
      () => expect(message()).toContain("fiche-vierge-module2-landscape.pdf (Paysage (A4 horizontal))"),
      {
        timeout: 20_000,
      },
    );
  }, 40_000);

  it("rapporte un échec d'enregistrement de l'hôte avec le libellé d'orientation", async () => {
    const u = userEvent.setup();
    appeler.mockRejectedValue(new Error("Écriture fichier impossible : accès refusé"));
    render(<Ecran />);
    await u.click(screen.getByRole("button", { name: /Exporter PDF/ }));
    await vi.waitFor(
      () =>
        expect(message()).toMatch(
          /^Échec d'enregistrement \S+ : Écriture fichier impossible : accès refusé \(Portrait \(A4 vertical\)\)$/,
        ),
      { timeout: 20_000 },
    );
  }, 40_000);

  it("CSV : export de la liste visible, import par le choix de fichier, refus en lecture seule", async () => {
    const u = userEvent.setup();
    const enregistrer = vi.fn(async () => true);
    const { unmount } = render(<Ecran enregistrer={enregistrer} />);
    await u.click(screen.getByRole("button", { name: "CSV" }));
    await vi.waitFor(() =>
      expect(message()).toMatch(
        /^2 ligne\(s\) CSV exportée\(s\)\. Fichier enregistré dans : .*module2-\d\d-\d\d-\d{4}\.csv$/,
      ),
    );
    const choix = screen.getByLabelText("Fichier CSV à importer") as HTMLInputElement;
    const fichier = new File(["reference_loyer;locataire_nom\nQ-9;Zoé\nQ-10;Yann"], "l.csv", {
      type: "text/csv",
    });
    await u.upload(choix, fichier);
    await vi.waitFor(() => expect(message()).toBe("2 ligne(s) importée(s) depuis le fichier CSV."));
    expect(choix.value).toBe("");
    expect(screen.getByTestId("importe").textContent).toBe("1");
    expect(enregistrer.mock.calls[1]).toEqual([
      expect.objectContaining({ reference_loyer: "Q-10", locataire_nom: "Yann" }),
    ]);
    unmount();
    render(<Ecran peutEcrire={false} />);
    expect(screen.queryByRole("button", { name: "Importer CSV" })).toBeNull();
  });

  it("alignement : un en-tête visé en portée Cellule ne change pas les cellules de la colonne", async () => {
    const u = userEvent.setup();
    render(<Ecran />);
    await u.click(screen.getByRole("button", { name: "Alignement" }));
    const barre = screen.getByRole("toolbar", { name: "Alignement et espacement des cellules du tableau" });
    expect(within(barre).getByText("Ligne 1 · N° quittance")).toBeTruthy();
    expect(within(barre).getByRole("button", { name: "Centré" }).getAttribute("aria-pressed")).toBe("true");
    await u.click(within(barre).getByRole("button", { name: "Droite" }));
    expect(preferencesTableau("module2").cellules).toEqual({ "r1::reference_loyer": { h: "right" } });
    await u.click(screen.getByRole("button", { name: "double-clic en-tête" }));
    expect(within(barre).getByText("En-tête · Nom locataire")).toBeTruthy();
    await u.click(within(barre).getByRole("button", { name: "Cellule" }));
    await u.click(within(barre).getByRole("button", { name: "Bas" }));
    await u.click(within(barre).getByRole("button", { name: "Colonne" }));
    await u.click(within(barre).getByRole("button", { name: "Confort" }));
    expect(preferencesTableau("module2")).toEqual({
      densiteGlobale: "normal",
      colonnes: { locataire_nom: { pad: "confort" } },
      cellules: { "r1::reference_loyer": { h: "right" }, "__header__::locataire_nom": { v: "bottom" } },
    });
    expect(screen.getByRole("button", { name: "Alignement (3)" })).toBeTruthy();
    await u.click(within(barre).getByRole("button", { name: "Réinitialiser" }));
    expect(screen.getByRole("button", { name: "Alignement" })).toBeTruthy();
  });
});
