// The owner's Équipe screen with the real LAN server (build/vantro-lan answering the host commands): a
// collaborator is created, joins through the server from another page, changes a record, and is revoked.
import { mkdtemp, rm } from "node:fs/promises";
import { afterAll, beforeAll, expect, it } from "vitest";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { demarrerHoteLan, type HoteLan } from "./hote-lan";
import { nouveauContexte, ouvrirApplication } from "./outils";
import { environnementNavigateur, ouvrirModule } from "./parcours";
import { creerCompte, TITRE_TABLEAU } from "./application-outils";

const env = environnementNavigateur();
let dossier: string;
let hote: HoteLan;
beforeAll(async () => {
  dossier = await mkdtemp(join(tmpdir(), "vantro-equipe-"));
  hote = await demarrerHoteLan(dossier);
});
afterAll(async () => {
  await hote?.arreter();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

interface Reponse {
  statut: number;
  corps: Record<string, unknown>;
}

/** A request of the collaborator's page to the LAN server, as its browser client sends it. */
function api(page: Page, chemin: string, corps?: unknown, jeton?: string): Promise<Reponse> {
  return page.evaluate(
    async ({ chemin, corps, jeton }) => {
      const entetes: Record<string, string> = {};
      if (corps !== undefined) entetes["Content-Type"] = "application/json";
      if (jeton) entetes.Authorization = `Bearer ${jeton}`;
      const r = await fetch(chemin, {
        method: corps === undefined ? "GET" : "POST",
        headers: entetes,
        body: corps === undefined ? undefined : JSON.stringify(corps),
      });
      return { statut: r.status, corps: (await r.json()) as Record<string, unknown> };
    },
    { chemin, corps, jeton },
  );
}

/** PBKDF2-HMAC-SHA-256, 600 000 rounds, computed in the collaborator's page. */
function empreinte(page: Page, secret: string, sel: string): Promise<string> {
  return page.evaluate(
    async ({ secret, sel }) => {
      const cle = await crypto.subtle.importKey("raw", new TextEncoder().encode(secret), "PBKDF2", false, [
        "deriveBits",
      ]);
      const octets = new Uint8Array(sel.match(/../g)!.map((h) => parseInt(h, 16)));
      const bits = await crypto.subtle.deriveBits(
        { name: "PBKDF2", hash: "SHA-256", salt: octets, iterations: 600_000 },
        cle,
        256,
      );
      return [...new Uint8Array(bits)].map((o) => o.toString(16).padStart(2, "0")).join("");
    },
    { secret, sel },
  );
}

async function connecter(page: Page, premier: { sel: string; code: string } | null): Promise<string> {
  const salt = await api(page, "/api/wifi/salt?identifiant=awa");
  const sel = String(salt.corps.sel_hex);
  const pin = premier ? "012345" : "654321";
  const mdp = premier ? "secret1" : "nouveau1";
  const nouveau = premier
    ? {
        code_invite: premier.code,
        nouveau_sel_hex: premier.sel,
        nouveau_pin_hash_hex: await empreinte(page, "654321", premier.sel),
        nouveau_mdp_hash_hex: await empreinte(page, "nouveau1", premier.sel),
      }
    : {};
  const r = await api(page, "/api/wifi/login", {
    identifiant: "awa",
    pin_hash_hex: await empreinte(page, pin, sel),
    mot_de_passe_hash_hex: await empreinte(page, mdp, sel),
    device_label: "Téléphone d'Awa",
    ...nouveau,
  });
  expect(r.corps.erreur).toBeUndefined();
  return String(r.corps.token);
}

const barre = (page: Page) => page.locator(".equipe .barre-message-texte");

async function ouvrirEquipe(page: Page) {
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: "Équipe" })
    .click();
  await page.getByRole("heading", { name: "Partage Wi-Fi local multi-appareils" }).waitFor();
}

it("creates a collaborator who joins through the server, changes a record, then loses the device and the account", async () => {
  const contexte = await nouveauContexte(env.navigateur);
  await hote.brancher(contexte);
  const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
  await creerCompte(page);
  await ouvrirEquipe(page);

  await page.getByRole("button", { name: "Activer le partage Wi-Fi local" }).click();
  await barre(page)
    .getByText(
      `Partage Wi-Fi local actif sur ${hote.url}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    )
    .waitFor();
  await page.getByText(`Actif · ${hote.url}`).waitFor();
  await page.getByText("Appareils secondaires connectés (0)").waitFor();

  // A 5-digit PIN is refused and nothing is created.
  await page.getByLabel("Nom complet *").fill("Awa Diallo");
  await page.getByLabel("Identifiant *").fill("Awa");
  await page.getByLabel("Mot de passe *").fill("secret1");
  await page.getByLabel("PIN (6 chiffres) *").fill("01234");
  await page.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }).click();
  await barre(page)
    .getByText(/^Saisissez le nom complet, l'identifiant/)
    .waitFor();
  await page.getByLabel("PIN (6 chiffres) *").fill("012345");
  await page.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }).click();
  await barre(page)
    .getByText(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable/)
    .waitFor();
  const code = (await page.getByText(/^Code d'invitation 15 minutes : /).textContent())!.slice(-6);
  await page.getByText(`Lien exact : ${hote.url}/rejoindre-equipe?invite=${code}`).waitFor();
  await page.getByRole("img", { name: `QR Code invitation ${code}` }).waitFor();
  const ligne = page.getByRole("table", { name: "Comptes de l'appareil" }).getByRole("row", { name: /awa/ });
  await ligne.getByText("À personnaliser").waitFor();

  // The collaborator's browser, on the server's own origin.
  const collab = await (await nouveauContexte(env.navigateur)).newPage();
  await collab.goto(`${hote.url}/api/wifi/info`);
  const rejoint = await api(collab, "/api/wifi/rejoindre", { code, device_label: "Téléphone d'Awa" });
  expect(rejoint.corps).toMatchObject({ ok: true, identifiant: "awa", premier_acces: true });
  const nouveauSel = "0f".repeat(16);
  let jeton = await connecter(collab, { sel: nouveauSel, code });

  // Within one exchange: the device is listed, under her name, with her chosen secrets.
  await page.getByRole("cell", { name: "Awa Diallo (awa)" }).waitFor({ timeout: 3000 });
  await ligne.getByText("Personnalisé").waitFor({ timeout: 3000 });

  // The owner has the properties open when her change arrives: the list shows it after the next exchange.
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: "Accueil", exact: true })
    .click();
  await page.getByRole("heading", { name: TITRE_TABLEAU }).waitFor();
  await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
  await page.getByText("Aucun élément enregistré dans Biens, lots et titres fonciers.").waitFor();
  const change = await api(
    collab,
    "/api/wifi/mutate",
    {
      type: "upsert",
      table: "biens_immobiliers",
      op_uuid: "op-awa-1",
      record: { id: "bien-awa-1", code_bien: "B-AWA", designation_bien: "Studio Awa" },
    },
    jeton,
  );
  expect(change.corps.ok).toBe(true);
  await page.getByText("Studio Awa").first().waitFor({ timeout: 10_000 });
  await page
    .getByRole("navigation", { name: "Navigation principale" })
    .getByRole("button", { name: "Audit", exact: true })
    .click();
  await page
    .getByRole("row", { name: /awa.*CREATION|CREATION.*awa/ })
    .first()
    .waitFor();

  // Revoke the device: the session is refused at once.
  await ouvrirEquipe(page);
  await page.getByRole("button", { name: "Révoquer cet appareil" }).click();
  await barre(page)
    .getByText("Appareil « awa (Téléphone d'Awa) » déconnecté et révoqué immédiatement.")
    .waitFor();
  expect((await api(collab, "/api/wifi/snapshot", undefined, jeton)).corps.erreur).toBe(
    "Session révoquée par le Propriétaire.",
  );

  // A new sign-in with the secrets chosen at first access, then the whole account is revoked.
  jeton = await connecter(collab, null);
  await page.getByRole("cell", { name: "Awa Diallo (awa)" }).waitFor({ timeout: 3000 });
  await ligne.getByRole("button", { name: "Révoquer" }).click();
  await barre(page).getByText("Accès de awa révoqué immédiatement.").waitFor();
  await ligne.getByText("Révoqué").waitFor();
  const refus = await api(collab, "/api/wifi/snapshot", undefined, jeton);
  expect(refus.statut).toBe(401);
  expect(String(refus.corps.erreur)).toMatch(/révoquée? par le Propriétaire\.$/);
  expect((await api(collab, "/api/wifi/salt?identifiant=awa")).corps.erreur).toBe(
    "Ce compte a été révoqué par le Propriétaire.",
  );
  expect(erreurs).toEqual([]);
  await contexte.close();
  await collab.context().close();
});
