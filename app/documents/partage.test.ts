// @vitest-environment jsdom
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";
import { Blob as BlobNode } from "node:buffer";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  base64VersOctets,
  enregistrerFichier,
  enregistrerFichierBlob,
  imprimerA4,
  MORCEAU_ENREGISTREMENT,
  lienWhatsApp,
  lienWhatsAppSupport,
  nomDossierApp,
  ouvrirWhatsApp,
  partagerFichier,
  peutRendrePagesPdf,
  rendrePagesPdf,
  texteVersBase64,
} from "./partage";

type Fen = Record<string, unknown>;
const fen = window as unknown as Fen;

function installerHote(reponse: (nom: string, args: Record<string, unknown>) => Promise<unknown>) {
  const appeler = vi.fn(reponse);
  fen.__VANTRO_HOTE__ = { appeler };
  return appeler;
}

function installerPlugin(plugin: Record<string, unknown>, natif = true) {
  fen.Capacitor = { isNativePlatform: () => natif, Plugins: { VantroNative: plugin } };
}

let creerAdresse: ReturnType<typeof vi.fn>;
let liberer: ReturnType<typeof vi.fn>;
let clics: HTMLAnchorElement[];

beforeEach(() => {
  clics = [];
  creerAdresse = vi.fn(() => "blob:vantro/1");
  liberer = vi.fn();
  URL.createObjectURL = creerAdresse as unknown as typeof URL.createObjectURL;
  URL.revokeObjectURL = liberer as unknown as typeof URL.revokeObjectURL;
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    clics.push(this);
  });
});

afterEach(() => {
  delete fen.__VANTRO_HOTE__;
  delete fen.Capacitor;
  vi.restoreAllMocks();
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("Base64 et dossier de l'application", () => {
  it.each([
    ["", ""],
    ["abc", "YWJj"],
    ["é", "w6k="],
    ["Quittance n°1 — 25 000 FCFA", null],
  ])("encode %j en UTF-8 puis Base64 et relit le même texte", (texte, attendu) => {
    const b64 = texteVersBase64(texte);
    if (attendu !== null) expect(b64).toBe(attendu);
    expect(new TextDecoder().decode(base64VersOctets(b64))).toBe(texte);
  });

  it("traite un texte plus long qu'une tranche sans perte", () => {
    const texte = "é;".repeat(40000);
    expect(new TextDecoder().decode(base64VersOctets(texteVersBase64(texte)))).toBe(texte);
  });

  it("refuse un Base64 invalide", () => {
    expect(() => base64VersOctets("pas du base64 !")).toThrow();
  });

  it.each([
    ["VANTRO Logivo Pro", "VANTRO Logivo Pro"],
    ["Éléments: été/2026", "Elements ete2026"],
    ["  ***  ", "VANTRO"],
  ])("nomDossierApp(%j) = %j", (nom, attendu) => {
    expect(nomDossierApp(nom)).toBe(attendu);
  });
});

describe("enregistrerFichierBlob dans l'hôte", () => {
  // Two and a half pieces of varied bytes, so that a piece sent twice, lost or out of order shows.
  const octets = Uint8Array.from(
    { length: MORCEAU_ENREGISTREMENT * 2.5 },
    (_, i) => (i * 7 + (i >> 11)) & 255,
  );
  // jsdom's Blob reads no bytes back: Node's, as a browser's, slices and reads them.
  const blob = new BlobNode([octets]) as unknown as Blob;

  /** A host keeping the pieces it receives; `refus` names the call that fails. */
  function hoteEnMorceaux(refus?: { nom: string; rang: number }) {
    const recus: Uint8Array[] = [];
    const rangs: Record<string, number> = {};
    const appeler = installerHote(async (nom, args) => {
      rangs[nom] = (rangs[nom] ?? 0) + 1;
      if (refus && refus.nom === nom && refus.rang === rangs[nom])
        throw "Écriture fichier impossible : disque plein";
      if (nom === "debuter_enregistrement_local") return "a1b2";
      if (nom === "ajouter_morceau_local") recus.push(base64VersOctets(String(args.contenuBase64)));
      if (nom === "terminer_enregistrement_local") return "/home/u/Documents/VANTRO Logivo Pro/s.json";
      return null;
    });
    return { appeler, recus, noms: () => appeler.mock.calls.map(([nom]) => nom) };
  }

  it("envoie le fichier en plusieurs morceaux bornés, dans l'ordre, puis le termine", async () => {
    const hote = hoteEnMorceaux();
    const r = await enregistrerFichierBlob("s.json", "application/json", blob);
    expect(r).toEqual({
      ok: true,
      chemin: "/home/u/Documents/VANTRO Logivo Pro/s.json",
      message: "Fichier enregistré dans : /home/u/Documents/VANTRO Logivo Pro/s.json",
    });
    expect(hote.appeler).toHaveBeenCalledWith("debuter_enregistrement_local", {
      dossierApp: "VANTRO Logivo Pro",
      nomFichier: "s.json",
    });
    expect(hote.noms()).toEqual([
      "debuter_enregistrement_local",
      "ajouter_morceau_local",
      "ajouter_morceau_local",
      "ajouter_morceau_local",
      "terminer_enregistrement_local",
    ]);
    for (const [, args] of hote.appeler.mock.calls.slice(1)) expect(args).toMatchObject({ jeton: "a1b2" });
    expect(hote.recus.map((m) => m.length)).toEqual([
      MORCEAU_ENREGISTREMENT,
      MORCEAU_ENREGISTREMENT,
      MORCEAU_ENREGISTREMENT / 2,
    ]);
    const ensemble = new Uint8Array(octets.length);
    hote.recus.reduce((decalage, m) => (ensemble.set(m, decalage), decalage + m.length), 0);
    // Compared by digest: a deep comparison of millions of bytes takes minutes.
    expect(bytesToHex(sha256(ensemble))).toBe(bytesToHex(sha256(octets)));
  });

  it.each([
    ["un morceau", "ajouter_morceau_local", 2],
    ["la fin", "terminer_enregistrement_local", 1],
  ])("annule l'enregistrement quand %s échoue, et le dit", async (_c, nom, rang) => {
    const hote = hoteEnMorceaux({ nom, rang });
    const r = await enregistrerFichierBlob("s.json", "application/json", blob);
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Échec d'enregistrement \S+ : Écriture fichier impossible : disque plein$/);
    expect(hote.noms().at(-1)).toBe("annuler_enregistrement_local");
    expect(hote.appeler).toHaveBeenLastCalledWith("annuler_enregistrement_local", { jeton: "a1b2" });
    expect(hote.noms().filter((n) => n === "terminer_enregistrement_local")).toHaveLength(
      nom === "terminer_enregistrement_local" ? 1 : 0,
    );
    expect(clics).toHaveLength(0);
  });

  it("passe par la commande d'un seul envoi quand l'hôte ne connaît pas l'envoi en morceaux", async () => {
    const appeler = installerHote(async (nom) => {
      if (nom === "debuter_enregistrement_local") throw new Error(`Commande inconnue : ${nom}`);
      return "/home/u/Documents/VANTRO Logivo Pro/p.json";
    });
    const petit = new Uint8Array([1, 2, 3, 250]);
    const r = await enregistrerFichierBlob(
      "p.json",
      "application/json",
      new BlobNode([petit]) as unknown as Blob,
    );
    expect(r).toMatchObject({ ok: true, chemin: "/home/u/Documents/VANTRO Logivo Pro/p.json" });
    expect(appeler).toHaveBeenLastCalledWith("enregistrer_fichier_local", {
      dossierApp: "VANTRO Logivo Pro",
      nomFichier: "p.json",
      contenuBase64: "AQID+g==",
      ouvrirApres: false,
    });
  });
});

describe("enregistrerFichier", () => {
  it("passe par la commande de l'hôte et rend le chemin", async () => {
    const appeler = installerHote(async () => "/home/u/Documents/VANTRO Logivo Pro/a.pdf");
    const r = await enregistrerFichier("a.pdf", "application/pdf", "QUJD", true);
    expect(appeler).toHaveBeenCalledWith("enregistrer_fichier_local", {
      dossierApp: "VANTRO Logivo Pro",
      nomFichier: "a.pdf",
      contenuBase64: "QUJD",
      ouvrirApres: true,
    });
    expect(r).toEqual({
      ok: true,
      chemin: "/home/u/Documents/VANTRO Logivo Pro/a.pdf",
      message: "Fichier enregistré dans : /home/u/Documents/VANTRO Logivo Pro/a.pdf",
    });
  });

  it("rapporte l'échec de l'hôte sans retomber sur un téléchargement", async () => {
    installerHote(async () => {
      throw "Écriture fichier impossible : disque plein";
    });
    const r = await enregistrerFichier("a.pdf", "application/pdf", "QUJD");
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Échec d'enregistrement \S+ : Écriture fichier impossible : disque plein$/);
    expect(creerAdresse).not.toHaveBeenCalled();
    expect(clics).toHaveLength(0);
  });

  it("utilise le module natif quand l'application tourne dans le shell mobile", async () => {
    const saveFile = vi.fn(async () => ({ path: "/sdcard/Documents/x.csv" }));
    installerPlugin({ saveFile });
    const r = await enregistrerFichier("x.csv", "text/csv;charset=utf-8", "QQ==");
    expect(saveFile).toHaveBeenCalledWith({
      filename: "x.csv",
      mimeType: "text/csv;charset=utf-8",
      base64: "QQ==",
      folder: "VANTRO Logivo Pro",
      openAfter: false,
    });
    expect(r).toMatchObject({ ok: true, chemin: "/sdcard/Documents/x.csv" });
  });

  it("rapporte l'échec du module natif", async () => {
    installerPlugin({ saveFile: async () => Promise.reject(new Error("stockage refusé")) });
    expect(await enregistrerFichier("x.csv", "text/csv", "QQ==")).toEqual({
      ok: false,
      message: "Échec d'enregistrement Android : stockage refusé",
    });
  });

  it("ignore un module présent hors plate-forme native et télécharge", async () => {
    const saveFile = vi.fn();
    installerPlugin({ saveFile }, false);
    const r = await enregistrerFichier("module1-12-12-2026.csv", "text/csv", "QQ==");
    expect(saveFile).not.toHaveBeenCalled();
    expect(r.ok).toBe(true);
  });

  it("télécharge dans un navigateur simple puis libère l'adresse après 1,5 s", async () => {
    vi.useFakeTimers();
    const r = await enregistrerFichier(
      "module1-12-12-2026.csv",
      "text/csv;charset=utf-8",
      texteVersBase64("a;b"),
    );
    expect(r).toEqual({
      ok: true,
      chemin: "module1-12-12-2026.csv",
      message: "Fichier « module1-12-12-2026.csv » téléchargé.",
    });
    expect(clics).toHaveLength(1);
    expect(clics[0].download).toBe("module1-12-12-2026.csv");
    expect(clics[0].isConnected).toBe(false);
    const blob = creerAdresse.mock.calls[0][0] as Blob;
    expect(blob.type).toBe("text/csv;charset=utf-8");
    expect(blob.size).toBe(3);
    vi.advanceTimersByTime(1499);
    expect(liberer).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(liberer).toHaveBeenCalledWith("blob:vantro/1");
  });

  it("rapporte l'échec du téléchargement sur un contenu illisible", async () => {
    const r = await enregistrerFichier("a.pdf", "application/pdf", "%%%");
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Échec du téléchargement : /);
    expect(clics).toHaveLength(0);
  });
});

describe("imprimerA4", () => {
  it("confie le PDF au service d'impression du shell mobile", async () => {
    const printPdf = vi.fn(async () => undefined);
    installerPlugin({ printPdf });
    const r = await imprimerA4("UERG", "<html></html>", "Quittance", "landscape");
    expect(printPdf).toHaveBeenCalledWith(
      expect.objectContaining({ base64: "UERG", jobName: "Quittance", orientation: "landscape" }),
    );
    expect((printPdf.mock.calls[0] as unknown as [{ filename: string }])[0].filename).toMatch(
      /^print-\d+\.pdf$/,
    );
    expect(r).toEqual({ ok: true, message: "Service d'impression Android ouvert (Paysage)." });
  });

  it("rapporte l'échec du service d'impression mobile", async () => {
    installerPlugin({ printPdf: async () => Promise.reject(new Error("aucune imprimante")) });
    expect(await imprimerA4("UERG", "", "T", "portrait")).toEqual({
      ok: false,
      message: "Impression Android impossible : aucune imprimante",
    });
  });

  it("imprime le rendu HTML dans un cadre caché, même dans l'hôte, puis retire le cadre", async () => {
    installerHote(async () => "ignoré");
    vi.useFakeTimers();
    const imprimerPage = vi.spyOn(window, "print").mockImplementation(() => undefined);
    const promesse = imprimerA4("UERG", "<html><body><h1>ÉTAT</h1></body></html>", "État", "portrait");
    const cadre = document.querySelector("iframe")!;
    expect(cadre).not.toBeNull();
    expect(cadre.contentDocument!.querySelector("h1")!.textContent).toBe("ÉTAT");
    const imprimerCadre = vi.spyOn(cadre.contentWindow!, "print").mockImplementation(() => undefined);
    await vi.advanceTimersByTimeAsync(180);
    expect(await promesse).toEqual({ ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." });
    expect(imprimerCadre).toHaveBeenCalledOnce();
    expect(imprimerPage).not.toHaveBeenCalled();
    expect((fen.__VANTRO_HOTE__ as { appeler: ReturnType<typeof vi.fn> }).appeler).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(3000);
    expect(document.querySelector("iframe")).toBeNull();
  });

  it("imprime la fenêtre principale quand le cadre ne peut pas imprimer", async () => {
    vi.useFakeTimers();
    const imprimerPage = vi.spyOn(window, "print").mockImplementation(() => undefined);
    const promesse = imprimerA4("", "<p>x</p>", "T");
    vi.spyOn(document.querySelector("iframe")!.contentWindow!, "print").mockImplementation(() => {
      throw new Error("bloqué");
    });
    await vi.advanceTimersByTimeAsync(180);
    expect(await promesse).toEqual({ ok: true, message: "Fenêtre d'impression ouverte." });
    expect(imprimerPage).toHaveBeenCalledOnce();
  });
});

describe("rendu natif des pages", () => {
  it("est indisponible sans le module natif", async () => {
    expect(peutRendrePagesPdf()).toBe(false);
    expect(await rendrePagesPdf("UERG")).toEqual({
      ok: false,
      pages: [],
      message: "Rendu PDF natif indisponible hors Android.",
    });
  });

  it("rend les pages et rapporte les échecs", async () => {
    const page = { dataUrl: "data:image/png;base64,AA==", widthPx: 1200, heightPx: 1697 };
    const renderPdfPages = vi.fn(async () => ({ pages: [page] }));
    installerPlugin({ renderPdfPages });
    expect(peutRendrePagesPdf()).toBe(true);
    expect(await rendrePagesPdf("UERG", 1400)).toEqual({ ok: true, pages: [page], message: "" });
    expect(renderPdfPages).toHaveBeenCalledWith({ base64: "UERG", maxWidth: 1400 });
    renderPdfPages.mockRejectedValueOnce(new Error("PDF corrompu"));
    expect(await rendrePagesPdf("UERG")).toMatchObject({
      ok: false,
      message: "Échec rendu PDF natif : PDF corrompu",
    });
  });
});

describe("partagerFichier", () => {
  it("ouvre la feuille de partage du shell mobile, titrée du nom à défaut de titre", async () => {
    const shareFile = vi.fn(async () => undefined);
    installerPlugin({ shareFile });
    expect(await partagerFichier("module2-portrait.pdf", "application/pdf", "UERG")).toEqual({
      ok: true,
      message: "Fenêtre de partage Android ouverte.",
    });
    expect(shareFile).toHaveBeenCalledWith(expect.objectContaining({ title: "module2-portrait.pdf" }));
    shareFile.mockRejectedValueOnce("annulé");
    expect(await partagerFichier("a.pdf", "application/pdf", "UERG", "T")).toEqual({
      ok: false,
      message: "Partage Android impossible : annulé",
    });
  });

  it("enregistre le fichier sans l'ouvrir sur le bureau", async () => {
    const appeler = installerHote(async () => "/docs/VANTRO Logivo Pro/module2-portrait.pdf");
    expect(await partagerFichier("module2-portrait.pdf", "application/pdf", "UERG")).toEqual({
      ok: true,
      message: "Fichier prêt à partager : /docs/VANTRO Logivo Pro/module2-portrait.pdf",
    });
    expect(appeler.mock.calls[0][1]).toMatchObject({ ouvrirApres: false });
  });

  it("rend le message d'échec de l'enregistrement", async () => {
    installerHote(async () => Promise.reject(new Error("Caractère base64 invalide")));
    const r = await partagerFichier("a.pdf", "application/pdf", "UERG");
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/Caractère base64 invalide$/);
  });
});

describe("WhatsApp", () => {
  it.each([
    ["+242 06 612 34 56", "https://wa.me/242066123456?text=Bonjour"],
    // Without a recipient the user picks the contact in WhatsApp.
    [undefined, "https://wa.me/?text=Bonjour"],
    ["pas de chiffres", "https://wa.me/?text=Bonjour"],
  ])("lien pour le numéro %j", (numero, attendu) => {
    expect(lienWhatsApp("Bonjour", numero)).toBe(attendu);
  });

  it("le numéro de contact de l'application ne sert qu'au support", () => {
    expect(lienWhatsAppSupport("Aide")).toBe("https://wa.me/242065000000?text=Aide");
  });

  it("encode les accents, & et les fins de ligne sans les altérer", () => {
    const texte = "Loyer payé & reçu\n*Total* : 25 000 (FCFA) !~'";
    const url = lienWhatsApp(texte);
    expect(url).toContain(
      "?text=Loyer%20pay%C3%A9%20%26%20re%C3%A7u%0A*Total*%20%3A%2025%20000%20(FCFA)%20!~'",
    );
    expect(decodeURIComponent(url.split("?text=")[1])).toBe(texte);
  });

  it("passe par l'hôte, puis le module natif, puis une fenêtre du navigateur", async () => {
    const ouvrir = vi.spyOn(window, "open").mockImplementation(() => null);
    const appeler = installerHote(async () => Promise.reject("Lien refusé"));
    const openWhatsApp = vi.fn(async () => Promise.reject(new Error("absent")));
    installerPlugin({ openWhatsApp });
    const r = await ouvrirWhatsApp("Salut", "06 00");
    expect(appeler).toHaveBeenCalledWith("ouvrir_url_externe", { url: "https://wa.me/0600?text=Salut" });
    expect(openWhatsApp).toHaveBeenCalledWith({ url: "https://wa.me/0600?text=Salut" });
    expect(ouvrir).toHaveBeenCalledWith("https://wa.me/0600?text=Salut", "_blank", "noopener,noreferrer");
    expect(r).toEqual({
      ok: true,
      url: "https://wa.me/0600?text=Salut",
      message: "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.",
    });
  });

  it("s'arrête à l'hôte quand il ouvre le lien", async () => {
    const ouvrir = vi.spyOn(window, "open").mockImplementation(() => null);
    installerHote(async () => null);
    expect((await ouvrirWhatsApp("x")).ok).toBe(true);
    expect(ouvrir).not.toHaveBeenCalled();
  });
});
