// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Compte } from "../comptes/compte";
import { empreinteSecret } from "../comptes/crypto";
import { EcranPin, MESSAGES_PIN } from "./EcranPin";
import { CLE_SESSION } from "./session";

const SEL = "0123456789abcdef0123456789abcdef";
let proprietaire: Compte;
let collaborateur: Compte;

beforeAll(async () => {
  const compte = async (id: string, identifiant: string, role: string, pin: string): Promise<Compte> => ({
    id,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: `Nom ${identifiant}`,
    role,
    sel_hex: SEL,
    pin_hash_hex: await empreinteSecret(pin, SEL),
    actif: true,
    cree_le: "2026-12-01T08:00:00.000Z",
  });
  proprietaire = await compte("p1", "Proprietaire", "proprietaire", "246810");
  collaborateur = await compte("c1", "awa", "lecteur", "135790");
});
beforeEach(() => sessionStorage.clear());

function afficher(comptes: Compte[], raison = "") {
  const onDeverrouille = vi.fn();
  render(<EcranPin comptes={comptes} raison={raison} onDeverrouille={onDeverrouille} />);
  return { onDeverrouille, utilisateur: userEvent.setup() };
}

const champPin = () => screen.getByLabelText("Code PIN (6 chiffres) *") as HTMLInputElement;

describe("EcranPin", () => {
  it("owner alone: a text field with the identifier; typing keeps digits only and counts them", async () => {
    const { utilisateur } = afficher([proprietaire]);
    expect(screen.getByText("Session verrouillée — Déverrouillage local par PIN")).toBeTruthy();
    expect((screen.getByLabelText("Compte *") as HTMLInputElement).value).toBe("Proprietaire");
    expect(screen.getByText("Saisissez vos 6 chiffres")).toBeTruthy();
    await utilisateur.type(champPin(), "1a2b");
    expect(champPin().value).toBe("12");
    expect(screen.getByText("2 / 6 chiffres saisis")).toBeTruthy();
    await utilisateur.type(champPin(), "34567");
    expect(champPin().value).toBe("123456");
    expect(screen.getByText("PIN complet — prêt à déverrouiller")).toBeTruthy();
  });

  it("two active accounts: a list, without the revoked ones", () => {
    afficher([proprietaire, collaborateur, { ...collaborateur, id: "c2", identifiant: "bob", actif: false }]);
    const liste = screen.getByLabelText("Compte *") as HTMLSelectElement;
    expect([...liste.options].map((o) => o.text)).toEqual([
      "Nom Proprietaire (Proprietaire)",
      "Nom awa (awa)",
    ]);
  });

  it("unlocks whatever the case of the identifier, and writes the marker", async () => {
    const { utilisateur, onDeverrouille } = afficher([proprietaire], "Session verrouillée manuellement.");
    expect(screen.getByText("Session verrouillée manuellement.")).toBeTruthy();
    const champ = screen.getByLabelText("Compte *");
    await utilisateur.clear(champ);
    await utilisateur.type(champ, "  PROPRIETAIRE ");
    await utilisateur.type(champPin(), "246810{Enter}");
    await vi.waitFor(() => expect(onDeverrouille).toHaveBeenCalledWith(proprietaire), { timeout: 15_000 });
    expect(sessionStorage.getItem(CLE_SESSION)).toBe("p1");
  });

  it.each([
    ["", "123456", MESSAGES_PIN.identifiantVide],
    ["proprietaire", "12345", MESSAGES_PIN.pinIncomplet],
    ["inconnu", "123456", MESSAGES_PIN.introuvable],
    ["bob", "135790", MESSAGES_PIN.revoque],
  ])("identifier %j, PIN %j: refused", async (identifiant, pin, message) => {
    const { utilisateur, onDeverrouille } = afficher([
      proprietaire,
      { ...collaborateur, identifiant: "bob", actif: false },
    ]);
    const champ = screen.getByLabelText("Compte *");
    await utilisateur.clear(champ);
    if (identifiant) await utilisateur.type(champ, identifiant);
    await utilisateur.type(champPin(), `${pin}{Enter}`);
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(onDeverrouille).not.toHaveBeenCalled();
    await utilisateur.type(champ, "x");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a wrong PIN empties the field and can be tried again at once", async () => {
    const { utilisateur, onDeverrouille } = afficher([proprietaire]);
    await utilisateur.type(champPin(), "111111");
    await utilisateur.click(screen.getByRole("button", { name: "Déverrouiller l'application" }));
    expect(screen.getByRole("button", { name: "Vérification..." })).toHaveProperty("disabled", true);
    expect(screen.getByText("Vérification sécurisée…")).toBeTruthy();
    expect((await screen.findByRole("alert")).textContent).toBe(MESSAGES_PIN.pinFaux);
    expect(champPin().value).toBe("");
    expect(sessionStorage.getItem(CLE_SESSION)).toBeNull();
    await utilisateur.type(champPin(), "246810{Enter}");
    await vi.waitFor(() => expect(onDeverrouille).toHaveBeenCalledTimes(1), { timeout: 15_000 });
  });
});
