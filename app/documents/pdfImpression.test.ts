// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { imprimerDocument } from "./pdf";
import type { RequeteDocument } from "./requete";

const req: RequeteDocument = {
  titre: "État",
  dateDocument: "12/12/2026",
  structure: { nomOrganisme: "Mon Entreprise" },
  entetes: ["A"],
  lignes: [["<b>1</b>"]],
  signable: false,
  orientation: "landscape",
};
const fen = window as unknown as Record<string, unknown>;

afterEach(() => {
  delete fen.Capacitor;
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

describe("imprimerDocument", () => {
  it("imprime le rendu HTML de la requête sur le bureau, sans produire de PDF", async () => {
    vi.useFakeTimers();
    const promesse = imprimerDocument(req);
    await vi.advanceTimersByTimeAsync(0);
    const cadre = document.querySelector("iframe")!;
    const html = cadre.contentDocument!.documentElement.outerHTML;
    expect(html).toContain("size: A4 landscape; margin: 10mm;");
    expect(html).toContain("&lt;b&gt;1&lt;/b&gt;");
    vi.spyOn(cadre.contentWindow!, "print").mockImplementation(() => undefined);
    await vi.advanceTimersByTimeAsync(180);
    expect(await promesse).toEqual({ ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." });
  });

  it("donne le PDF au shell mobile, dans l'orientation de la requête", async () => {
    const printPdf = vi.fn(async (_a: { base64: string; orientation: string }) => undefined);
    fen.Capacitor = { isNativePlatform: () => true, Plugins: { VantroNative: { printPdf } } };
    expect(await imprimerDocument(req)).toEqual({
      ok: true,
      message: "Service d'impression Android ouvert (Paysage).",
    });
    expect(printPdf.mock.calls[0][0].base64.startsWith("JVBERi0")).toBe(true);
    expect(printPdf.mock.calls[0][0].orientation).toBe("landscape");
  }, 60_000);
});
