// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installerPontNavigateur, lireSecret } from "./pontNavigateur";

const SECRET = "0123456789abcdef".repeat(4);

type Hote = { appeler(nom: string, args?: Record<string, unknown>): Promise<unknown> };
const hote = () => (window as unknown as { __VANTRO_HOTE__?: Hote }).__VANTRO_HOTE__;

function marquerPage() {
  const meta = document.createElement("meta");
  meta.name = "vantro-pont";
  meta.content = "http";
  document.head.append(meta);
}

function repondre(statut: number, corps: unknown) {
  return vi.fn(async () => new Response(JSON.stringify(corps), { status: statut }));
}

describe("pont du navigateur", () => {
  beforeEach(() => {
    sessionStorage.clear();
    document.head.innerHTML = "";
    history.replaceState(null, "", "/");
  });
  let retirer: (() => void) | undefined;
  const installer = () => (retirer = installerPontNavigateur());
  afterEach(() => {
    retirer?.();
    retirer = undefined;
    vi.unstubAllGlobals();
  });

  it("ne s'installe pas sur une page qui n'est pas servie pour la fenêtre du navigateur", () => {
    expect(installer()).toBeUndefined();
    expect(hote()).toBeUndefined();
  });

  it("prend le secret du fragment, l'efface de l'adresse et le garde pour l'onglet", () => {
    history.replaceState(null, "", `/#vantro-pont=${SECRET}`);
    expect(lireSecret()).toBe(SECRET);
    expect(location.hash).toBe("");
    expect(lireSecret()).toBe(SECRET);
    history.replaceState(null, "", "/#vantro-pont=pas-un-secret");
    expect(lireSecret()).toBe(SECRET);
  });

  it("envoie l'appel en POST avec le secret en en-tête, jamais dans l'adresse", async () => {
    marquerPage();
    history.replaceState(null, "", `/#vantro-pont=${SECRET}`);
    const envoi = repondre(200, { ok: true, valeur: "/docs/x.pdf" });
    vi.stubGlobal("fetch", envoi);
    expect(installer()).toBeTypeOf("function");
    await expect(hote()!.appeler("enregistrer_fichier_local", { nomFichier: "x.pdf" })).resolves.toBe(
      "/docs/x.pdf",
    );
    const [url, init] = envoi.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/__vantro/pont");
    expect(url).not.toContain(SECRET);
    expect(init.method).toBe("POST");
    expect(init.headers).toMatchObject({
      Authorization: `Bearer ${SECRET}`,
      "Content-Type": "application/json",
    });
    expect(JSON.parse(String(init.body))).toEqual({
      nom: "enregistrer_fichier_local",
      args: { nomFichier: "x.pdf" },
    });
  });

  it.each([
    [
      "l'erreur de la commande",
      repondre(200, { ok: false, erreur: "Caractère base64 invalide" }),
      /^Caractère base64 invalide$/,
    ],
    [
      "un refus de l'hôte",
      repondre(401, { ok: false, erreur: "Requête refusée : secret absent ou faux." }),
      /secret absent/,
    ],
    [
      "une réponse illisible",
      vi.fn(async () => new Response("<html>", { status: 502 })),
      /Réponse illisible de VANTRO \(statut 502\)/,
    ],
    [
      "un hôte arrêté",
      vi.fn(async () => {
        throw new TypeError("Failed to fetch");
      }),
      /VANTRO ne répond plus/,
    ],
  ])("rejette avec un texte français : %s", async (_cas, envoi, attendu) => {
    marquerPage();
    history.replaceState(null, "", `/#vantro-pont=${SECRET}`);
    vi.stubGlobal("fetch", envoi);
    installer();
    await expect(hote()!.appeler("etat_serveur_wifi", {})).rejects.toThrow(attendu);
  });

  it("sans secret, n'appelle pas l'hôte et dit comment rouvrir", async () => {
    marquerPage();
    const envoi = repondre(200, { ok: true });
    vi.stubGlobal("fetch", envoi);
    installer();
    await expect(hote()!.appeler("etat_serveur_wifi", {})).rejects.toThrow(/rouvrez l'application/);
    expect(envoi).not.toHaveBeenCalled();
  });

  it("un lien vers une autre origine ne s'ouvre pas dans la fenêtre : il part à l'hôte", async () => {
    marquerPage();
    history.replaceState(null, "", `/#vantro-pont=${SECRET}`);
    const envoi = repondre(200, { ok: true, valeur: null });
    vi.stubGlobal("fetch", envoi);
    installer();
    const lien = document.createElement("a");
    lien.href = "https://wa.me/33600000000";
    const interne = document.createElement("a");
    interne.href = "/parametres";
    document.body.append(lien, interne);
    const externe = new MouseEvent("click", { bubbles: true, cancelable: true });
    lien.dispatchEvent(externe);
    expect(externe.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(envoi).toHaveBeenCalledOnce());
    const [, init] = envoi.mock.calls[0] as unknown as [string, RequestInit];
    expect(JSON.parse(String(init.body))).toEqual({
      nom: "ouvrir_url_externe",
      args: { url: "https://wa.me/33600000000" },
    });
    interne.addEventListener("click", (e) => e.preventDefault());
    const local = new MouseEvent("click", { bubbles: true, cancelable: true });
    interne.dispatchEvent(local);
    expect(envoi).toHaveBeenCalledOnce();
  });

  it("demande avant de fermer la fenêtre tant que le partage local tourne", async () => {
    marquerPage();
    history.replaceState(null, "", `/#vantro-pont=${SECRET}`);
    const statut = (actif: boolean) => ({ ok: true, valeur: JSON.stringify({ actif }) });
    const fermer = () => {
      const e = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    };
    vi.stubGlobal("fetch", repondre(200, statut(true)));
    installer();
    expect(fermer()).toBe(false);
    await hote()!.appeler("demarrer_serveur_wifi", { port: 0, snapshotJson: "{}" });
    expect(fermer()).toBe(true);
    vi.stubGlobal("fetch", repondre(200, { ok: true, valeur: null }));
    await hote()!.appeler("arreter_serveur_wifi", {});
    expect(fermer()).toBe(false);
  });
});
