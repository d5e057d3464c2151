// A collaborator's phone against the real LAN server: join, first access, edits, a deletion, conflicts both
// ways, the offline queue across a reload and its replay, the operator's limits and a revocation. The phone
// opens the page at a LAN address (an insecure origin: no WebCrypto, no randomUUID, no clipboard) whose
// requests are answered inside the browser by vantro-lan on 127.0.0.1; one session runs on 127.0.0.1 itself.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import {
  capacitesPage,
  compteStocke,
  demarrerLan,
  invitation,
  telephoneSurLeReseau,
  type CompteEssai,
  type ServeurLan,
  type TelephoneLan,
} from "./equipe-outils";
import { nouveauContexte, ouvrirApplication, ouvrirNavigateur } from "./outils";
import { messageBarre, ouvrirModule } from "./parcours";

const AWA: CompteEssai = {
  id: "c-awa",
  identifiant: "awa",
  nom_complet: "Awa Ndiaye",
  role: "gestionnaire",
  motDePasse: "initial1",
  pin: "111111",
  premier_acces: true,
};
const OMAR: CompteEssai = {
  id: "c-omar",
  identifiant: "omar",
  nom_complet: "Omar Diallo",
  role: "operateur",
  motDePasse: "omar-secret",
  pin: "222222",
};

function bien(id: string, code: string, designation: string, version = 1): Record<string, unknown> {
  return {
    id,
    code_bien: code,
    designation_bien: designation,
    type_bien: "Studio",
    adresse_quartier: "Moungali, Brazzaville",
    date_acquisition: "12/09/2022",
    quantite_stock: 1,
    prix_unitaire: 9500000,
    valeur_stock: 9500000,
    loyer_mensuel: 110000,
    statut: "Loué",
    op_uuid: `op-${id}-${version}`,
    version_enregistrement: version,
    cree_le: "2026-01-01T00:00:00.000Z",
    modifie_le: "2026-01-01T00:00:00.000Z",
    est_exemple: false,
    est_formation: false,
  };
}

const INES: CompteEssai = {
  id: "c-ines",
  identifiant: "ines",
  nom_complet: "Inès Mabiala",
  role: "gestionnaire",
  motDePasse: "ines-secret",
  pin: "333333",
};

const comptes = [compteStocke(AWA), compteStocke(OMAR), compteStocke(INES)];
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const BIENS = [bien("b1", "KLV-001", "Villa Les Manguiers"), bien("b2", "KLV-002", "Résidence Les Palmiers")];
const SNAPSHOT = {
  app_nom: "VANTRO Logivo Pro",
  structure: { nomOrganisme: "SCI Les Palmiers" },
  comptes,
  invitations: [invitation("004217", AWA)],
  tables: { biens_immobiliers: BIENS },
  tombstones: [],
};

const champ = (page: Page, libelle: string) => page.getByLabel(libelle, { exact: true });
const banniere = (page: Page) => page.locator(".banniere-wifi");
const compteur = (page: Page) => page.locator(".ecran-module .entete-module p");

async function publier(lan: ServeurLan, snapshot: Record<string, unknown>) {
  expect(
    await lan.commande({ commande: "maj_snapshot_wifi", snapshotJson: JSON.stringify(snapshot) }),
  ).toHaveProperty("ok");
}

async function tirer(
  lan: ServeurLan,
): Promise<{ mutations: Record<string, unknown>[]; comptes_maj?: unknown[] | null }> {
  const r = await lan.commande({ commande: "tirer_mutations_wifi" });
  return JSON.parse(String(r.ok)) as { mutations: Record<string, unknown>[]; comptes_maj?: unknown[] | null };
}

async function modifierBien(page: Page, code: string, designation: string) {
  await page.getByRole("button", { name: `Actions pour ${code}` }).click();
  await page.getByRole("button", { name: "Modifier l'enregistrement" }).click();
  await champ(page, "Nom du bien *").fill(designation);
}

const enregistrer = (page: Page) => page.getByRole("button", { name: "Enregistrer", exact: true }).click();
const mettreAJour = (page: Page) => page.getByRole("button", { name: "Mettre à jour", exact: true }).click();

describe("collaborateur sur téléphone contre le serveur du réseau local", () => {
  let lan: ServeurLan;
  let navigateur: Browser;
  beforeAll(async () => {
    [lan, navigateur] = await Promise.all([demarrerLan(SNAPSHOT), ouvrirNavigateur()]);
  });
  afterAll(async () => {
    await navigateur?.close();
    await lan?.nettoyer();
  });

  /** The page as a phone on the Wi-Fi opens it; first, what such a browser lacks. */
  async function ouvrirSurLeReseau(chemin: string) {
    const telephone = await telephoneSurLeReseau(navigateur, lan);
    const { page, erreurs } = await ouvrirApplication(telephone.contexte, `${telephone.url}${chemin}`);
    expect(await capacitesPage(page)).toEqual({
      isSecureContext: false,
      subtle: "undefined",
      randomUUID: "undefined",
      clipboard: "undefined",
    });
    return { telephone, page, erreurs };
  }

  /** Every request was answered inside the browser: none refused, none escaped the routing. */
  async function fermerTelephone(telephone: TelephoneLan) {
    await telephone.fermer();
    expect(telephone.refusees).toEqual([]);
    expect(telephone.horsRoute).toEqual([]);
  }

  it("rejoint, premier accès, modifie, crée et supprime, conflits dans les deux sens, file hors ligne rejouée", async () => {
    const { telephone, page, erreurs } = await ouvrirSurLeReseau("/rejoindre-equipe?invite=004217");

    // Join with the code of the link, then the first access with new secrets.
    await page.getByRole("heading", { name: "Rejoindre l'équipe" }).waitFor();
    expect(await champ(page, "Code d'invitation à 6 chiffres *").inputValue()).toBe("004217");
    await page.getByRole("button", { name: "Valider le code d'invitation" }).click();
    await page
      .getByText(
        "Invitation validée pour Awa Ndiaye. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.",
      )
      .waitFor();
    await page.getByRole("heading", { name: "Connexion collaborateur" }).waitFor();
    await champ(page, "Mot de passe initial (remis par le Propriétaire) *").fill(AWA.motDePasse);
    await champ(page, "Code PIN initial à 6 chiffres *").fill(AWA.pin);
    await champ(page, "Nouveau mot de passe personnel (6+ car.) *").fill("mon-secret");
    await champ(page, "Confirmer le nouveau mot de passe *").fill("mon-secret");
    await champ(page, "Nouveau PIN (6 chiffres) *").fill("111111");
    await champ(page, "Confirmer le nouveau PIN *").fill("111111");
    await page.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await expect
      .poll(() => page.getByRole("alert").textContent())
      .toBe("Choisissez un PIN personnel différent du PIN initial.");
    await champ(page, "Nouveau PIN (6 chiffres) *").fill("654321");
    await champ(page, "Confirmer le nouveau PIN *").fill("654321");
    await page.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    // Four digests without WebCrypto, in workers: the screen says what it is doing meanwhile.
    await page
      .getByRole("status")
      .filter({ hasText: "Sécurisation de vos codes sur cet appareil (quelques secondes)…" })
      .waitFor();

    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Palmiers" }).waitFor();
    await expect
      .poll(() => banniere(page).textContent())
      .toContain("Connecté au Wi-Fi équipe · Awa Ndiaye (Gestionnaire)");
    await expect
      .poll(() => page.locator(".carte-indicateur").allTextContents())
      .toContain("Mode collaborateurWi-Fi synchronisé");
    // Training, settings, team and journal are not offered to a collaborator.
    await page
      .getByRole("navigation", { name: "Navigation mobile" })
      .getByRole("button", { name: "Plus" })
      .click();
    const plus = page.getByRole("navigation", { name: "Menu Plus" });
    await plus.getByRole("button", { name: "Déconnexion Wi-Fi" }).waitFor();
    for (const absent of ["Formation", "Paramètres", "Équipe & Wi-Fi", "Audit SHA-256"])
      expect(await plus.getByRole("button", { name: absent, exact: true }).count()).toBe(0);
    await page.keyboard.press("Escape");

    // An edit and a creation go to the main device at once.
    await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
    await expect.poll(() => compteur(page).textContent()).toBe("2 éléments");
    await modifierBien(page, "KLV-001", "Villa Les Manguiers rénovée");
    await mettreAJour(page);
    await expect.poll(() => messageBarre(page).textContent()).toBe("Modifications enregistrées.");
    await page.getByRole("button", { name: "Ajouter Bien immobilier" }).click();
    await champ(page, "Code bien *").fill("KLV-003");
    await champ(page, "Nom du bien *").fill("Boutique de Mpita");
    await champ(page, "Quartier / Ville *").fill("Mpita, Pointe-Noire");
    await champ(page, "Unités / Lots *").fill("2");
    await champ(page, "Valeur unitaire (FCFA) *").fill("16000000");
    await champ(page, "Loyer cible (FCFA) *").fill("300000");
    await enregistrer(page);
    await expect.poll(() => messageBarre(page).textContent()).toBe("Enregistrement créé avec succès.");
    await expect.poll(() => compteur(page).textContent()).toBe("3 éléments");
    const premierTirage = await tirer(lan);
    expect(
      premierTirage.mutations.map((m) => [
        m.type,
        m.utilisateur,
        (m.record as { designation_bien: string }).designation_bien,
      ]),
    ).toEqual([
      ["upsert", "awa", "Villa Les Manguiers rénovée"],
      ["upsert", "awa", "Boutique de Mpita"],
    ]);

    // A 409 while the main device changed the record: keep mine, then take theirs.
    const dialogue = page.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });
    const tables = (b2: Record<string, unknown>) => ({
      tables: { biens_immobiliers: [BIENS[0], b2, ...premierTirage.mutations.slice(1).map((m) => m.record)] },
    });
    await modifierBien(page, "KLV-002", "Résidence (ma version)");
    await publier(lan, tables(bien("b2", "KLV-002", "Résidence (version du maître)", 3)));
    await mettreAJour(page);
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Conflit de version détecté (HTTP 409) : choisissez la version à conserver.");
    await dialogue.waitFor();
    await dialogue.getByRole("button", { name: "Garder ma version locale" }).click();
    await dialogue.waitFor({ state: "detached" });
    await expect
      .poll(() => page.locator(".ecran-module tbody").textContent())
      .toContain("Résidence (ma version)");
    const force = (await tirer(lan)).mutations;
    expect(force).toHaveLength(1);
    expect(force[0].record).toMatchObject({
      designation_bien: "Résidence (ma version)",
      version_enregistrement: 4,
    });

    await modifierBien(page, "KLV-002", "Résidence (abandonnée)");
    await publier(lan, tables(bien("b2", "KLV-002", "Résidence (maître, v10)", 10)));
    await mettreAJour(page);
    await dialogue.getByRole("button", { name: "Prendre la version distante" }).click();
    await dialogue.waitFor({ state: "detached" });
    await expect
      .poll(() => page.locator(".ecran-module tbody").textContent())
      .toContain("Résidence (maître, v10)");
    expect((await tirer(lan)).mutations).toEqual([]);

    // The network drops: two changes wait in the queue, shown at once, kept across a reload.
    await lan.arreter();
    await modifierBien(page, "KLV-001", "Villa hors ligne 1");
    await mettreAJour(page);
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.");
    await modifierBien(page, "KLV-001", "Villa hors ligne 2");
    await mettreAJour(page);
    await expect.poll(() => banniere(page).textContent()).toContain("Hors ligne (brouillons locaux actifs)");
    await expect.poll(() => banniere(page).textContent()).toContain("2 opération(s) en attente");
    await expect
      .poll(() => page.locator(".ecran-module tbody").textContent())
      .toContain("Villa hors ligne 2");

    // Changes are held back by the page until after the reload, so the queue is seen before its replay.
    await page.route("**/api/wifi/mutate", (route) => route.abort());
    await lan.redemarrer({
      ...SNAPSHOT,
      comptes: premierTirage.comptes_maj ?? comptes,
      ...tables(bien("b2", "KLV-002", "x", 10)),
    });
    await page.reload();
    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Palmiers" }).waitFor();
    await expect.poll(() => banniere(page).textContent()).toContain("2 opération(s) en attente");
    await page.unroute("**/api/wifi/mutate");
    await page.locator(".banniere-wifi").getByRole("button", { name: "Synchroniser" }).click();
    await expect.poll(() => banniere(page).textContent()).not.toContain("en attente");
    expect(await banniere(page).textContent()).toContain("Connecté au Wi-Fi équipe");
    const rejoues = (await tirer(lan)).mutations;
    expect(
      rejoues.map((m) => [m.utilisateur, (m.record as { designation_bien: string }).designation_bien]),
    ).toEqual([
      ["awa", "Villa hors ligne 1"],
      ["awa", "Villa hors ligne 2"],
    ]);

    // A manager deletes the shop created from the phone; the main device receives the deletion.
    await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
    await expect.poll(() => compteur(page).textContent()).toBe("3 éléments");
    await page.getByRole("button", { name: "Actions pour KLV-003" }).click();
    await page.getByRole("button", { name: "Supprimer", exact: true }).click();
    await page
      .getByRole("dialog", { name: "Confirmer la suppression" })
      .getByRole("button", { name: "Confirmer la suppression" })
      .click();
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("1 élément(s) supprimé(s) définitivement.");
    await expect.poll(() => compteur(page).textContent()).toBe("2 éléments");
    const suppressions = (await tirer(lan)).mutations;
    expect(suppressions.map((m) => [m.type, m.utilisateur, m.table, m.id])).toEqual([
      ["delete", "awa", "biens_immobiliers", (premierTirage.mutations[1].record as { id: string }).id],
    ]);
    // Ids and op_uuid made on the phone without randomUUID are version 4 UUIDs all the same.
    expect([
      (premierTirage.mutations[1].record as { id: string }).id,
      ...[...premierTirage.mutations, ...suppressions].map((m) => m.op_uuid),
    ]).toEqual(Array(4).fill(expect.stringMatching(UUID_V4)));
    expect(erreurs).toEqual([]);
    await fermerTelephone(telephone);
  });

  it("un opérateur ne voit pas la suppression, le serveur la refuse ; révoqué, il est déconnecté", async () => {
    const { telephone, page, erreurs } = await ouvrirSurLeReseau("/");
    // The page served at "/" without parameters is a collaborator's page; bad codes get their message.
    const code = champ(page, "Code d'invitation à 6 chiffres *");
    for (const [saisie, message] of [
      ["12a", "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire."],
      ["999999", "Code d'invitation introuvable sur l'appareil maître."],
    ]) {
      await code.fill(saisie);
      await page.getByRole("button", { name: "Valider le code d'invitation" }).click();
      await expect.poll(() => page.getByRole("alert").textContent()).toBe(message);
    }
    await page.getByRole("button", { name: "Connexion directe" }).click();
    await champ(page, "Identifiant collaborateur *").fill("Omar");
    await champ(page, "Mot de passe personnel *").fill(OMAR.motDePasse);
    await champ(page, "Code PIN personnel à 6 chiffres *").fill("999999");
    await page.getByRole("button", { name: "Se connecter à l'équipe" }).click();
    // One message for a wrong PIN or a wrong password, so that the PIN cannot be guessed alone.
    await expect
      .poll(() => page.getByRole("alert").textContent())
      .toBe("Code PIN ou mot de passe incorrect.");
    await champ(page, "Code PIN personnel à 6 chiffres *").fill(OMAR.pin);
    await page.getByRole("button", { name: "Se connecter à l'équipe" }).click();
    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Palmiers" }).waitFor();
    await expect.poll(() => banniere(page).textContent()).toContain("Omar Diallo (Opérateur)");

    await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
    await page.getByRole("button", { name: "Actions pour KLV-001" }).click();
    await page.getByRole("button", { name: "Modifier l'enregistrement" }).waitFor();
    expect(await page.getByRole("button", { name: /Supprimer/ }).count()).toBe(0);
    await page.keyboard.press("Escape");

    // The server sends him no amounts, and his forms neither show nor require them: an edit is saved and
    // the server puts the stored amounts back; a new property is saved without any.
    await modifierBien(page, "KLV-001", "Villa Les Manguiers (toiture refaite)");
    for (const cache of ["Valeur unitaire (FCFA) *", "Valeur estimée (FCFA)", "Loyer cible (FCFA) *"])
      expect(await champ(page, cache).count(), cache).toBe(0);
    await mettreAJour(page);
    await expect.poll(() => messageBarre(page).textContent()).toBe("Modifications enregistrées.");
    await page.getByRole("button", { name: "Ajouter Bien immobilier" }).click();
    await champ(page, "Code bien *").fill("KLV-009");
    await champ(page, "Nom du bien *").fill("Cour de Talangaï");
    await champ(page, "Quartier / Ville *").fill("Talangaï, Brazzaville");
    await champ(page, "Unités / Lots *").fill("3");
    await enregistrer(page);
    await expect.poll(() => messageBarre(page).textContent()).toBe("Enregistrement créé avec succès.");
    const saisies = (await tirer(lan)).mutations.map((m) => m.record as Record<string, unknown>);
    expect(saisies).toEqual([
      expect.objectContaining({
        code_bien: "KLV-001",
        designation_bien: "Villa Les Manguiers (toiture refaite)",
        prix_unitaire: 9500000,
        valeur_stock: 9500000,
        loyer_mensuel: 110000,
      }),
      expect.objectContaining({ code_bien: "KLV-009", quantite_stock: 3 }),
    ]);
    for (const cle of ["prix_unitaire", "valeur_stock", "loyer_mensuel"])
      expect(saisies[1]).not.toHaveProperty(cle);
    const refus = await page.evaluate(async () => {
      const r = await fetch("/api/wifi/mutate", {
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          Authorization: `Bearer ${sessionStorage.getItem("vantro-wifi-secondary-token") ?? ""}`,
        },
        body: JSON.stringify({
          type: "delete",
          table: "biens_immobiliers",
          id: "b1",
          op_uuid: "essai-suppr",
        }),
      });
      return [r.status, ((await r.json()) as { erreur: string }).erreur];
    });
    expect(refus).toEqual([403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."]);

    // The owner revokes the account: the next refresh returns to the connection screen with the server's word.
    const tirage = await tirer(lan);
    const actuels = (tirage.comptes_maj ?? comptes) as Record<string, unknown>[];
    await publier(lan, {
      comptes: actuels.map((c) => (c.identifiant === "omar" ? { ...c, actif: false } : c)),
    });
    await page
      .getByRole("heading", { name: "Connexion collaborateur" })
      .or(page.getByRole("heading", { name: "Rejoindre l'équipe" }))
      .waitFor();
    await expect
      .poll(() => page.getByRole("alert").textContent())
      .toBe("Session révoquée par le Propriétaire.");
    expect(erreurs).toEqual([]);
    await fermerTelephone(telephone);
  });

  it("sur 127.0.0.1 (contexte sûr) : connexion directe, instantané revalidé par son étiquette", async () => {
    const contexte = await nouveauContexte(navigateur, "telephone");
    const { page, erreurs } = await ouvrirApplication(contexte, `${lan.url}/`);
    expect(await capacitesPage(page)).toMatchObject({ isSecureContext: true, subtle: "object" });
    await page.getByRole("button", { name: "Connexion directe" }).click();
    await champ(page, "Identifiant collaborateur *").fill(INES.identifiant);
    await champ(page, "Mot de passe personnel *").fill(INES.motDePasse);
    await champ(page, "Code PIN personnel à 6 chiffres *").fill(INES.pin);
    await page.getByRole("button", { name: "Se connecter à l'équipe" }).click();
    await page.getByRole("heading", { name: "Tableau de bord — SCI Les Palmiers" }).waitFor();
    await expect.poll(() => banniere(page).textContent()).toContain("Inès Mabiala (Gestionnaire)");
    // Refreshes revalidate the snapshot with the tag the browser holds: unchanged, it comes back empty.
    const revalidee = await page.waitForResponse(
      async (r) =>
        r.url().endsWith("/api/wifi/snapshot") &&
        (await r.request().allHeaders())["if-none-match"] !== undefined,
    );
    expect((await revalidee.request().sizes()).responseBodySize).toBe(0);
    expect(await revalidee.json()).toMatchObject({ ok: true, compte: { identifiant: "ines" } });
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
