// @vitest-environment jsdom
// The Équipe screen inside the application: who reaches it, and what each of its actions says and stores.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { fermerBase, lireJournal, ouvrirBase, STORE_COMPTES, STRUCTURE_DEFAUT } from "../core";
import { Application } from "../application/Application";
import type { Compte } from "../comptes/compte";
import type { SessionWifi } from "./hoteWifi";
import { MESSAGES_PARTAGE } from "./usePartageWifi";
import { MESSAGE_AUCUN_BIEN } from "./DialoguePerimetre";
import { construireInstantane } from "./instantane";

// Full-strength PBKDF2 is slow here; the digests keep their form with fewer rounds.
vi.mock("../comptes/crypto", async (original) => {
  const m = await original<typeof import("../comptes/crypto")>();
  return { ...m, empreinteSecret: (s: string, sel: string) => m.empreinteSecret(s, sel, 1000) };
});

const compte = (id: string, identifiant: string, role: string): Compte => ({
  id,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: `${identifiant} complet`,
  role,
  sel_hex: "00",
  pin_hash_hex: "00",
  actif: true,
  cree_le: "2026-01-01T00:00:00.000Z",
});

async function demarrer(role = "proprietaire") {
  const db = await ouvrirBase();
  await db.put(STORE_COMPTES, compte("c1", "proprio", role));
  sessionStorage.setItem("vantro-session-uid", "c1");
  render(<Application />);
  await screen.findByRole("navigation", { name: "Navigation principale" });
}

async function ouvrirEquipe() {
  const nav = screen.getByRole("navigation", { name: "Navigation principale" });
  await userEvent.click(within(nav).getByRole("button", { name: "Équipe" }));
  await screen.findByRole("heading", { name: "Partage Wi-Fi local multi-appareils" });
}

const message = () => document.querySelector(".equipe .barre-message-texte")?.textContent;

beforeEach(async () => {
  await fermerBase();
  indexedDB.deleteDatabase("vantro_com_vantro_logivo");
  sessionStorage.clear();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete (window as { __VANTRO_HOTE__?: unknown }).__VANTRO_HOTE__;
});

describe("Équipe screen", () => {
  it.each([
    ["proprietaire", true],
    ["gestionnaire", false],
    ["operateur", false],
    ["lecteur", false],
  ])("%s: the entry is offered = %s", async (role, offert) => {
    await demarrer(role);
    const nav = screen.getByRole("navigation", { name: "Navigation principale" });
    expect(within(nav).queryByRole("button", { name: "Équipe" }) !== null).toBe(offert);
  });

  it("creates a collaborator, shows the invitation, validates its code once, revokes and reactivates", async () => {
    await demarrer();
    await ouvrirEquipe();
    const u = userEvent.setup();
    await u.type(screen.getByLabelText("Nom complet *"), "Awa Diallo");
    await u.type(screen.getByLabelText("Identifiant *"), "Awa");
    await u.type(screen.getByLabelText("Mot de passe *"), "secret");
    await u.type(screen.getByLabelText("PIN (6 chiffres) *"), "01a2345");
    expect((screen.getByLabelText("N° WhatsApp") as HTMLInputElement).value).toBe("+242 ");
    await u.click(screen.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }));
    await waitFor(() =>
      expect(message()).toMatch(
        /^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/,
      ),
    );
    const code = /Invitation (\d{6})/.exec(message() ?? "")?.[1] as string;
    expect((screen.getByLabelText("Identifiant *") as HTMLInputElement).value).toBe("");
    expect(
      screen.getByText(`Lien exact : ${window.location.origin}/rejoindre-equipe?invite=${code}`),
    ).toBeTruthy();
    const qr = screen.getByRole("img", { name: `QR Code invitation ${code}` }) as HTMLImageElement;
    expect(qr.src.startsWith("data:image/svg+xml;charset=utf-8,")).toBe(true);
    expect([qr.width, qr.height]).toEqual([176, 176]);
    expect(screen.getByText("Scanner pour rejoindre")).toBeTruthy();
    expect(document.querySelector(".equipe-message")?.textContent).toContain(`Code d'invitation : *${code}*`);

    const table = screen.getByRole("table", { name: "Comptes de l'appareil" });
    const ligne = within(table).getByRole("row", { name: /awa/ });
    expect(within(ligne).getByText("À personnaliser")).toBeTruthy();
    expect(within(within(table).getByRole("row", { name: /proprio/ })).getByText("Maître")).toBeTruthy();

    await u.type(screen.getByLabelText("Code à 6 chiffres"), code);
    await u.click(screen.getByRole("button", { name: "Valider l'invitation" }));
    await waitFor(() =>
      expect(message()).toBe(
        `Invitation ${code} vérifiée et validée pour Awa Diallo (awa). Ce collaborateur peut se connecter.`,
      ),
    );
    await u.type(screen.getByLabelText("Code à 6 chiffres"), code);
    await u.click(screen.getByRole("button", { name: "Valider l'invitation" }));
    await waitFor(() => expect(message()).toBe("Cette invitation a déjà été utilisée."));

    await u.click(within(ligne).getByRole("button", { name: "Révoquer" }));
    await waitFor(() => expect(message()).toBe("Accès de awa révoqué immédiatement."));
    expect(within(ligne).getByText("Révoqué")).toBeTruthy();
    await u.click(within(ligne).getByRole("button", { name: "Réactiver" }));
    await waitFor(() => expect(message()).toBe("Compte awa réactivé."));
    const actions = (await lireJournal()).map((e) => e.action);
    expect(actions.slice(-4)).toEqual([
      "AJOUT_COLLABORATEUR",
      "INVITATION_VALIDEE",
      "REVOCATION_COLLAB",
      "REACTIVATION_COLLAB",
    ]);
  });

  it("refuses a duplicate identifier and keeps the form as typed", async () => {
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, compte("c2", "awa", "lecteur"));
    await demarrer();
    await ouvrirEquipe();
    const u = userEvent.setup();
    await u.type(screen.getByLabelText("Nom complet *"), "Autre Awa");
    await u.type(screen.getByLabelText("Identifiant *"), "AWA");
    await u.type(screen.getByLabelText("Mot de passe *"), "secret");
    await u.type(screen.getByLabelText("PIN (6 chiffres) *"), "123456");
    await u.click(screen.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }));
    await waitFor(() => expect(message()).toBe("Cet identifiant existe déjà sur cet appareil."));
    expect((screen.getByLabelText("Identifiant *") as HTMLInputElement).value).toBe("AWA");
    expect(((await db.getAll(STORE_COMPTES)) as Compte[]).map((c) => c.identifiant).sort()).toEqual([
      "awa",
      "proprio",
    ]);
  });

  it("in a plain browser, sharing shows why it cannot start and changes nothing", async () => {
    await demarrer();
    await ouvrirEquipe();
    await userEvent.click(screen.getByRole("button", { name: "Activer le partage Wi-Fi local" }));
    await waitFor(() => expect(message()).toBe(MESSAGES_PARTAGE.sansHote));
    expect(screen.getByText("Serveur Wi-Fi arrêté")).toBeTruthy();
  });

  it("with a host: a port error is reported, then sharing starts, lists a device and revokes it", async () => {
    const session: SessionWifi = {
      token: "abcdef0123456789".repeat(4),
      compte_id: "c2",
      identifiant: "awa",
      nom_complet: "Awa Diallo",
      role: "operateur",
      device_label: "Téléphone",
      cree_le_ms: Date.now(),
      derniere_activite_ms: Date.now(),
      expire_le_ms: Date.now() + 86_400_000,
      revoquee: false,
    };
    let portPris = true;
    const appels: string[] = [];
    const statut = (actif: boolean) =>
      JSON.stringify({
        actif,
        ip: "192.0.2.5",
        port: 47820,
        url_base: actif ? "http://192.0.2.5:47820" : "",
        sessions: actif ? [session] : [],
        revision: 3,
      });
    (window as { __VANTRO_HOTE__?: unknown }).__VANTRO_HOTE__ = {
      appeler: async (nom: string) => {
        appels.push(nom);
        if (nom === "etat_serveur_wifi") return statut(false);
        if (nom === "demarrer_serveur_wifi") {
          if (portPris) throw new Error("Impossible d'ouvrir le port Wi-Fi local : Address already in use");
          return statut(true);
        }
        if (nom === "tirer_mutations_wifi")
          return JSON.stringify({
            mutations: [],
            comptes_maj: null,
            invitations_maj: null,
            sessions: [session],
            revision: 4,
          });
        if (nom === "maj_snapshot_wifi") return JSON.stringify({ ok: true, revision: 5 });
        return null;
      },
    };
    await demarrer();
    await ouvrirEquipe();
    const u = userEvent.setup();
    await u.click(screen.getByRole("button", { name: "Activer le partage Wi-Fi local" }));
    await waitFor(() =>
      expect(message()).toBe(
        "Impossible de basculer le serveur Wi-Fi local : Impossible d'ouvrir le port Wi-Fi local : Address already in use",
      ),
    );
    expect(screen.getByText("Serveur Wi-Fi arrêté")).toBeTruthy();

    portPris = false;
    await u.click(screen.getByRole("button", { name: "Activer le partage Wi-Fi local" }));
    await waitFor(() =>
      expect(message()).toBe(
        "Partage Wi-Fi local actif sur http://192.0.2.5:47820. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.",
      ),
    );
    expect(screen.getByText("Actif · http://192.0.2.5:47820")).toBeTruthy();
    await screen.findByText("Appareils secondaires connectés (1)");
    expect(screen.getByRole("cell", { name: "Awa Diallo (awa)" })).toBeTruthy();
    expect(screen.getByRole("cell", { name: "Opérateur" })).toBeTruthy();

    await u.click(screen.getByRole("button", { name: "Révoquer cet appareil" }));
    await waitFor(() =>
      expect(message()).toBe("Appareil « awa (Téléphone) » déconnecté et révoqué immédiatement."),
    );
    expect(appels).toContain("revoquer_session_wifi");
    const derniere = (await lireJournal()).at(-1);
    expect(derniere).toMatchObject({
      action: "REVOCATION_APPAREIL_WIFI",
      cible: "awa (Téléphone)",
      details: "abcdef0123",
    });

    await u.click(screen.getByRole("button", { name: "Arrêter le partage Wi-Fi" }));
    await waitFor(() => expect(message()).toBe(MESSAGES_PARTAGE.arrete));
    expect(screen.queryByText(/Appareils secondaires connectés/)).toBeNull();
  });
});

/** A rent payment that jean collected in cash. */
const PAIEMENT_ESPECES_JEAN = {
  id: "m1",
  categorie_flux: "Loyer encaissé",
  type_mouvement: "Entrée",
  quittance_id: "q1",
  code_bien: "KLV-001",
  date_mvt: "02/03/2026",
  mode_paiement: "Espèces",
  montant_mvt: 50000,
  statut: "Encaissé",
  encaisse_par: "jean",
};

describe("Équipe screen: what the server's side reports", () => {
  /** A host whose publishes fail while `publication.cassee` holds; pulls hand out `lots` in turn. */
  function hote(lots: unknown[][] = []) {
    const publication = { cassee: false };
    (window as { __VANTRO_HOTE__?: unknown }).__VANTRO_HOTE__ = {
      appeler: async (nom: string) => {
        if (nom === "etat_serveur_wifi" || nom === "demarrer_serveur_wifi")
          return JSON.stringify({
            actif: true,
            url_base: "http://192.0.2.5:47820",
            sessions: [],
            revision: 1,
          });
        if (nom === "tirer_mutations_wifi")
          return JSON.stringify({
            mutations: lots.shift() ?? [],
            comptes_maj: null,
            invitations_maj: null,
            revision: 2,
          });
        if (nom === "maj_snapshot_wifi") {
          if (publication.cassee)
            throw new Error("Snapshot JSON invalide : données imbriquées sur plus de 512 niveaux.");
          return JSON.stringify({ ok: true, revision: 3 });
        }
        return null;
      },
    };
    return publication;
  }

  it("a revocation with publishing broken is reported pending, then done once the server has it", async () => {
    const publication = hote();
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, compte("c2", "awa", "gestionnaire"));
    await demarrer();
    await ouvrirEquipe();
    await screen.findByText("Actif · http://192.0.2.5:47820");
    publication.cassee = true;
    const u = userEvent.setup();
    const ligne = within(screen.getByRole("table", { name: "Comptes de l'appareil" })).getByRole("row", {
      name: /awa/,
    });
    await u.click(within(ligne).getByRole("button", { name: "Révoquer" }));
    await waitFor(() =>
      expect(message()).toMatch(
        /^Révocation de awa enregistrée sur cet appareil, en attente du serveur Wi-Fi local : .*Le serveur Wi-Fi local n'a pas reçu les dernières données .*512 niveaux\.$/,
      ),
    );
    expect(message()).not.toContain("révoqué immédiatement");
    publication.cassee = false;
    await waitFor(() => expect(message()).toBe("Accès de awa révoqué immédiatement."), { timeout: 5000 });
  });

  it("a change the catalogue refuses is shown in the message box, and the next change still arrives", async () => {
    hote([
      [
        {
          op_uuid: "o1",
          type: "upsert",
          table: "biens_immobiliers",
          utilisateur: "awa",
          record: { id: "b1", quantite_stock: { toString: 0 } },
        },
        {
          op_uuid: "o2",
          type: "upsert",
          table: "biens_immobiliers",
          utilisateur: "awa",
          record: { id: "b2", designation_bien: "Villa" },
        },
      ],
    ]);
    await demarrer();
    await ouvrirEquipe();
    await waitFor(() =>
      expect(message()).toMatch(
        /^Modification reçue de « awa » refusée et mise de côté\. .*« Unités \/ Lots » contient une valeur composée/,
      ),
    );
    expect((await (await ouvrirBase()).getAll("biens_immobiliers")).map((f: { id: string }) => f.id)).toEqual(
      ["b2"],
    );
  });
  it("the cash a collaborator holds follows his payment as soon as the exchange applies it", async () => {
    // The first pull brings nothing; the next one, with the screen open, brings his cash payment.
    hote([
      [],
      [
        {
          op_uuid: "o1",
          type: "upsert",
          table: "tresorerie_propriete",
          utilisateur: "jean",
          record: PAIEMENT_ESPECES_JEAN,
        },
      ],
    ]);
    await demarrer();
    await ouvrirEquipe();
    await screen.findByText("Actif · http://192.0.2.5:47820");
    expect(screen.queryByRole("table", { name: "Espèces détenues" })).toBeNull();
    await waitFor(
      () =>
        expect(
          within(screen.getByRole("table", { name: "Espèces détenues" })).getByRole("row", { name: /jean/ })
            .textContent,
        ).toMatch(/50\s000 FCFA0 FCFA50\s000 FCFA/),
      { timeout: 6000 },
    );
  });

  it("gives a collaborator its properties, published with the access rules; shows the cash he holds and records a handover", async () => {
    const db = await ouvrirBase();
    await db.put(STORE_COMPTES, compte("c2", "jean", "operateur"));
    const enveloppe = { op_uuid: "op", version_enregistrement: 1, est_exemple: false, est_formation: false };
    await db.put("biens_immobiliers", {
      id: "b1",
      code_bien: "KLV-001",
      designation_bien: "Cour",
      ...enveloppe,
    });
    await db.put("biens_immobiliers", {
      id: "b2",
      code_bien: "KLV-002",
      designation_bien: "Villa",
      ...enveloppe,
    });
    await db.put("tresorerie_propriete", { ...PAIEMENT_ESPECES_JEAN, ...enveloppe });
    await demarrer();
    await ouvrirEquipe();
    const u = userEvent.setup();
    const ligne = () =>
      within(screen.getByRole("table", { name: "Comptes de l'appareil" })).getByRole("row", { name: /jean/ });
    expect(within(ligne()).getByText("Tous les biens")).toBeTruthy();

    await u.click(within(ligne()).getByRole("button", { name: "Biens de jean" }));
    let dialogue = screen.getByRole("dialog", { name: "Biens de jean" });
    await u.click(within(dialogue).getByRole("radio", { name: "Biens choisis" }));
    await u.click(within(dialogue).getByRole("button", { name: "Enregistrer" }));
    expect(within(dialogue).getByRole("alert").textContent).toBe(MESSAGE_AUCUN_BIEN);
    await u.click(within(dialogue).getByRole("checkbox", { name: "KLV-002 — Villa" }));
    await u.click(within(dialogue).getByRole("button", { name: "Enregistrer" }));
    await waitFor(() => expect(message()).toBe("Biens de jean : KLV-002."));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(within(ligne()).getByText("KLV-002")).toBeTruthy();
    const publie = await construireInstantane(STRUCTURE_DEFAUT, []);
    expect(publie.comptes.find((c) => c.id === "c2")?.perimetre_biens).toEqual(["KLV-002"]);
    expect(publie.regles_acces.liens_bien.locations_loyers).toBe("code_bien");
    expect((await lireJournal()).at(-1)).toMatchObject({
      action: "PERIMETRE_COLLAB",
      cible: "jean",
      details: "KLV-002",
    });

    await u.click(within(ligne()).getByRole("button", { name: "Biens de jean" }));
    dialogue = screen.getByRole("dialog", { name: "Biens de jean" });
    await u.click(within(dialogue).getByRole("radio", { name: "Tous les biens" }));
    await u.click(within(dialogue).getByRole("button", { name: "Enregistrer" }));
    await waitFor(() => expect(message()).toBe("Biens de jean : Tous les biens."));
    expect(((await db.get(STORE_COMPTES, "c2")) as Compte).perimetre_biens).toBeUndefined();

    const especes = screen.getByRole("table", { name: "Espèces détenues" });
    expect(within(especes).getByRole("row", { name: /jean/ }).textContent).toMatch(
      /50\s000 FCFA0 FCFA50\s000 FCFA/,
    );
    await u.click(within(especes).getByRole("button", { name: "Remise d'espèces de jean" }));
    const remise = screen.getByRole("dialog", { name: "Remise d'espèces" });
    const montant = within(remise).getByRole("textbox", { name: "Montant remis (FCFA)" });
    await u.clear(montant);
    await u.type(montant, "20000");
    await u.click(within(remise).getByRole("button", { name: "Enregistrer la remise" }));
    await waitFor(() =>
      expect(message()).toMatch(
        /^Remise d'espèces de 20\s000 FCFA enregistrée pour jean \(reste détenu : 30\s000 FCFA\)\.$/,
      ),
    );
    expect(
      within(screen.getByRole("table", { name: "Espèces détenues" })).getByRole("row", { name: /jean/ })
        .textContent,
    ).toMatch(/50\s000 FCFA20\s000 FCFA30\s000 FCFA/);
  });
});
