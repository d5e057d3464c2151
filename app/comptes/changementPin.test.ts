import { IDBFactory } from "fake-indexeddb";
import { fermerBase, lireJournal, ouvrirBase, STORE_COMPTES } from "../core";
import type { Compte } from "./compte";
import { changerPin, MESSAGES_CHANGEMENT_PIN as M } from "./changementPin";
import { creerCompteProprietaire } from "./compteProprietaire";
import { empreinteSecret } from "./crypto";
import { STRUCTURE_DEFAUT } from "../core/structure";

vi.setConfig({ testTimeout: 30_000 });

beforeEach(async () => {
  await fermerBase();
  globalThis.indexedDB = new IDBFactory();
});

const lireCompte = async (id: string) => (await (await ouvrirBase()).get(STORE_COMPTES, id)) as Compte;

describe("changement du code PIN", () => {
  it.each([
    [{ actuel: "000000", nouveau: "654321", confirmation: "654321" }, M.actuelIncorrect],
    [{ actuel: "123456", nouveau: "65432", confirmation: "65432" }, M.nouveauInvalide],
    [{ actuel: "123456", nouveau: "654321", confirmation: "654312" }, M.differents],
  ])("refuse %j sans rien changer", async (demande, message) => {
    const compte = await creerCompteProprietaire("proprio", "123456", { ...STRUCTURE_DEFAUT });
    expect(await changerPin(compte.id, demande)).toEqual({ ok: false, message });
    expect(await lireCompte(compte.id)).toEqual(compte);
    expect((await lireJournal()).map((e) => e.action)).toEqual(["INITIALISATION"]);
  });

  it("remplace l'empreinte, journalise CHANGEMENT_PIN, et l'ancien PIN ne passe plus", async () => {
    const compte = await creerCompteProprietaire("proprio", "123456", { ...STRUCTURE_DEFAUT });
    const r = await changerPin(compte.id, { actuel: "123456", nouveau: "654321", confirmation: "654321" });
    expect(r).toEqual({ ok: true, message: M.succes });
    const apres = await lireCompte(compte.id);
    expect(apres.pin_hash_hex).toBe(await empreinteSecret("654321", apres.sel_hex));
    expect(apres.pin_hash_hex).not.toBe(await empreinteSecret("123456", apres.sel_hex));
    expect({ ...apres, sel_hex: "", pin_hash_hex: "" }).toEqual({ ...compte, sel_hex: "", pin_hash_hex: "" });
    expect((await lireJournal()).map((e) => [e.utilisateur, e.action, e.cible])).toEqual([
      ["proprio", "INITIALISATION", "appareil_maitre"],
      ["proprio", "CHANGEMENT_PIN", "compte"],
    ]);
  });
});
