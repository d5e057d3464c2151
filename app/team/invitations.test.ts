import { lireJournal, ouvrirBase, STORE_COMPTES } from "../core";
import { baseNeuve } from "../core/outils-test";
import { empreinteSecret } from "../comptes/crypto";
import {
  basculerAcces,
  creerCollaborateur,
  inviterDeNouveau,
  MESSAGES_COLLABORATEUR,
  validerInvitation,
  type SaisieCollaborateur,
} from "./collaborateurs";
import type { Compte } from "../comptes/compte";
import {
  ajouterInvitation,
  codeInvitation,
  creerInvitation,
  DUREE_INVITATION_MS,
  lireInvitations,
  MESSAGES_INVITATION,
  messageInvitation,
  validerCode,
  verifierInvitation,
  type Invitation,
} from "./invitations";

// PBKDF2 at full strength is slow on this machine; the digests keep their form with fewer rounds.
vi.mock("../comptes/crypto", async (original) => {
  const m = await original<typeof import("../comptes/crypto")>();
  return { ...m, empreinteSecret: (s: string, sel: string) => m.empreinteSecret(s, sel, 1000) };
});

const BASE = "http://192.0.2.10:47820/";
const T0 = Date.UTC(2026, 0, 5, 9, 30, 0);

beforeEach(baseNeuve);
afterEach(() => vi.restoreAllMocks());

function avecCode(code: string, i = 0): Invitation {
  return { ...creerInvitation(`c${i}`, `user${i}`, `Nom ${i}`, "", BASE, T0), code };
}

describe("invitation codes and links", () => {
  it("keeps the leading zeros of a small random value, in the code and the link", () => {
    vi.spyOn(crypto, "getRandomValues").mockImplementation((t) => {
      (t as Uint32Array)[0] = 4_000_042; // 42 after the modulo
      return t;
    });
    expect(codeInvitation()).toBe("000042");
    const inv = creerInvitation("id1", "awa", "Awa D", "+242 06", BASE, T0);
    expect(inv).toMatchObject({
      code: "000042",
      lien_local: "http://192.0.2.10:47820/rejoindre-equipe?invite=000042",
      statut: "active",
      expire_le_ms: T0 + DUREE_INVITATION_MS,
      cree_le: "2026-01-05T09:30:00.000Z",
      expire_le: "2026-01-05T09:45:00.000Z",
    });
  });

  it.each([
    ["active, at the last millisecond", "active", DUREE_INVITATION_MS, null],
    ["active, 15 min 1 s later", "active", DUREE_INVITATION_MS + 1000, MESSAGES_INVITATION.expiree],
    ["used, still in time", "consommee", 0, MESSAGES_INVITATION.consommee],
    ["used and expired", "consommee", DUREE_INVITATION_MS + 1000, MESSAGES_INVITATION.consommee],
  ])("verifierInvitation: %s", (_, statut, apres, raison) => {
    const inv = { ...creerInvitation("id", "a", "A", "", BASE, T0), statut };
    const v = verifierInvitation(inv, T0 + apres);
    expect(v.valide ? null : v.raison).toBe(raison);
  });

  it("keeps the 30 newest: the 31st pushes the oldest out, whose code is then not found", () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < 31; i++) liste = ajouterInvitation(liste, avecCode(String(100000 + i), i));
    expect(liste).toHaveLength(30);
    expect(liste[0].code).toBe("100030");
    expect(liste.at(-1)?.code).toBe("100001");
    expect(validerCode(liste, "100000", T0)).toEqual({ ok: false, message: MESSAGES_INVITATION.introuvable });
  });

  it("validates the first invitation with a code and marks every one sharing it", () => {
    const liste = [avecCode("012345", 1), avecCode("999999", 2), avecCode("012345", 3)];
    const r = validerCode(liste, " 012345 ", T0 + 1000);
    expect(r.ok && r.invitation.identifiant).toBe("user1");
    expect(r.ok && r.liste.map((i) => i.statut)).toEqual(["consommee", "active", "consommee"]);
    expect(validerCode(liste, "12345", T0)).toEqual({ ok: false, message: MESSAGES_INVITATION.codeInvalide });
  });

  it("writes the WhatsApp message line by line", () => {
    const inv = { ...creerInvitation("id", "awa", "Awa Diallo", "", BASE, T0), code: "004217" };
    inv.lien_local = "http://192.0.2.10:47820/rejoindre-equipe?invite=004217";
    const d = new Date(inv.expire_le);
    const heure = `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
    expect(messageInvitation("VANTRO Logivo Pro", inv, "Box Maison", "Jean Owner")).toBe(
      [
        "*VANTRO | Invitation à rejoindre l'équipe*",
        "",
        "Bonjour *Awa Diallo*,",
        "",
        "Votre accès collaborateur à *VANTRO Logivo Pro* est prêt.",
        "",
        "*1. Rejoignez le Wi-Fi de l'équipe*",
        "Connectez votre appareil à Box Maison. L'appareil maître doit être allumé et le partage local actif.",
        "",
        "*2. Ouvrez votre invitation*",
        "http://192.0.2.10:47820/rejoindre-equipe?invite=004217",
        "Code d'invitation : *004217*",
        `Valable jusqu'à *${heure}*, soit 15 minutes après sa génération.`,
        "",
        "*3. Connectez-vous à votre compte*",
        "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa*, votre mot de passe et votre PIN personnel à six chiffres.",
        "",
        "Si votre invitation a expiré, demandez-en une nouvelle à Jean Owner.",
      ].join("\n"),
    );
    expect(messageInvitation("X", inv, "  ", "J")).toContain(
      "Connectez votre appareil à le réseau Wi-Fi de l'équipe.",
    );
  });
});

const saisie = (s: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur => ({
  nomComplet: "  Awa Diallo ",
  identifiant: " Awa.D ",
  motDePasse: "secret1",
  pin: "012345",
  role: "operateur",
  telephone: " +242 060000000 ",
  ...s,
});

async function comptes(): Promise<Compte[]> {
  return (await (await ouvrirBase()).getAll(STORE_COMPTES)) as Compte[];
}

describe("collaborator accounts", () => {
  it("creates the account in lower case with salted digests, its invitation and its journal entry", async () => {
    const r = await creerCollaborateur(saisie(), "proprio", BASE);
    if (!r.ok) throw new Error(r.message);
    const [c] = await comptes();
    expect(c).toMatchObject({
      identifiant: "awa.d",
      nom_affiche: "awa.d",
      nom_complet: "Awa Diallo",
      role: "operateur",
      actif: true,
      premier_acces: true,
      telephone_whatsapp: "+242 060000000",
    });
    expect(c.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(c.pin_hash_hex).toBe(await empreinteSecret("012345", c.sel_hex, 1000));
    expect(c.mot_de_passe_hash_hex).toBe(await empreinteSecret("secret1", c.sel_hex, 1000));
    expect(JSON.stringify(c)).not.toContain("secret1");
    expect(await lireInvitations()).toEqual([r.invitation]);
    expect(r.invitation).toMatchObject({ collaborateur_id: c.id, identifiant: "awa.d", statut: "active" });
    const j = (await lireJournal()).map((e) => [e.utilisateur, e.action, e.cible, e.details]);
    expect(j).toEqual([["proprio", "AJOUT_COLLABORATEUR", "awa.d", "operateur"]]);
  });

  it.each([
    ["a 5-character password", { motDePasse: "12345" }],
    ["a 5-digit PIN", { pin: "12345" }],
    ["a PIN with a letter", { pin: "12345a" }],
    ["an empty name", { nomComplet: "   " }],
    ["an empty identifier", { identifiant: " " }],
  ])("refuses %s with the single message and stores nothing", async (_, changement) => {
    expect(await creerCollaborateur(saisie(changement), "proprio", BASE)).toEqual({
      ok: false,
      message: MESSAGES_COLLABORATEUR.saisieIncomplete,
    });
    expect(await comptes()).toEqual([]);
    expect(await lireInvitations()).toEqual([]);
    expect(await lireJournal()).toEqual([]);
  });

  it("refuses an identifier that exists in another case, leaving the store as it was", async () => {
    await creerCollaborateur(saisie({ identifiant: "awa" }), "proprio", BASE);
    const r = await creerCollaborateur(saisie({ identifiant: "AWA" }), "proprio", BASE);
    expect(r).toEqual({ ok: false, message: MESSAGES_COLLABORATEUR.identifiantPris });
    expect(await comptes()).toHaveLength(1);
    expect(await lireInvitations()).toHaveLength(1);
  });

  it("revokes and reactivates a collaborator with journal entries, never the owner", async () => {
    const r = await creerCollaborateur(saisie(), "proprio", BASE);
    if (!r.ok) throw new Error(r.message);
    const revoque = await basculerAcces(r.compte, "proprio");
    expect(revoque?.actif).toBe(false);
    expect((await basculerAcces(revoque as Compte, "proprio"))?.actif).toBe(true);
    const proprio = { ...r.compte, id: "p", role: "proprietaire" };
    expect(await basculerAcces(proprio, "proprio")).toBeNull();
    const actions = (await lireJournal()).map((e) => e.action);
    expect(actions).toEqual(["AJOUT_COLLABORATEUR", "REVOCATION_COLLAB", "REACTIVATION_COLLAB"]);
  });

  it("validates a stored code once, journalled under the collaborator, then refuses it as used", async () => {
    const r = await creerCollaborateur(saisie(), "proprio", BASE);
    if (!r.ok) throw new Error(r.message);
    const { invitation } = await inviterDeNouveau(r.compte, BASE);
    expect((await lireInvitations()).map((i) => i.code)).toEqual([invitation.code, r.invitation.code]);
    const v = await validerInvitation(invitation.code);
    expect(v.ok).toBe(true);
    expect(await validerInvitation(invitation.code)).toEqual({
      ok: false,
      message: MESSAGES_INVITATION.consommee,
    });
    const derniere = (await lireJournal()).at(-1);
    expect(derniere).toMatchObject({
      utilisateur: "awa.d",
      action: "INVITATION_VALIDEE",
      cible: invitation.code,
      details: "15min_ok",
    });
    const expiree = await validerInvitation(r.invitation.code, Date.now() + DUREE_INVITATION_MS + 1000);
    expect(expiree).toEqual({ ok: false, message: MESSAGES_INVITATION.expiree });
  });
});
