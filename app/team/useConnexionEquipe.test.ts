import { describe, expect, it } from "vitest";
import { ErreurEmpreinte } from "../comptes";
import {
  erreurPremierAcces,
  MESSAGES_CONNEXION,
  messageErreurLocale,
  type Saisies,
} from "./useConnexionEquipe";

const correctes: Saisies = {
  identifiant: "awa",
  motDePasse: "initial1",
  pin: "111111",
  nouveauMdp: "personnel",
  confirmationMdp: "personnel",
  nouveauPin: "654321",
  confirmationPin: "654321",
};

describe("premier accès : contrôles dans leur ordre", () => {
  it.each([
    ["tout est en ordre", {}, true, ""],
    [
      "mot de passe trop court (et le reste faux aussi)",
      { nouveauMdp: "court", nouveauPin: "1" },
      true,
      MESSAGES_CONNEXION.nouveauMdpCourt,
    ],
    ["confirmation du mot de passe", { confirmationMdp: "autre" }, true, MESSAGES_CONNEXION.confirmationMdp],
    [
      "même mot de passe qu'à l'origine",
      { nouveauMdp: "initial1", confirmationMdp: "initial1" },
      true,
      MESSAGES_CONNEXION.mdpIdentique,
    ],
    [
      "même mot de passe, mais le compte n'en avait pas",
      { nouveauMdp: "initial1", confirmationMdp: "initial1" },
      false,
      "",
    ],
    [
      "nouveau PIN de 5 chiffres",
      { nouveauPin: "12345", confirmationPin: "12345" },
      true,
      MESSAGES_CONNEXION.nouveauPin,
    ],
    ["confirmation du PIN", { confirmationPin: "654320" }, true, MESSAGES_CONNEXION.confirmationPin],
    [
      "même PIN qu'à l'origine",
      { nouveauPin: "111111", confirmationPin: "111111" },
      true,
      MESSAGES_CONNEXION.pinIdentique,
    ],
  ] as const)("%s", (_cas, changees, aMotDePasse, attendu) => {
    expect(erreurPremierAcces({ ...correctes, ...changees }, aMotDePasse)).toBe(attendu);
  });
});

describe("une panne locale est dite comme telle, jamais comme une panne du réseau", () => {
  it.each([
    [
      "empreinte impossible",
      "Connexion",
      new ErreurEmpreinte("Out of memory"),
      "Calcul de l'empreinte sécurisée impossible sur cet appareil : Out of memory",
    ],
    [
      "autre erreur",
      "Connexion",
      new TypeError("x is undefined"),
      "Connexion impossible sur cet appareil : x is undefined.",
    ],
    [
      "valeur lancée",
      "Validation du code",
      "quota",
      "Validation du code impossible sur cet appareil : quota.",
    ],
    [
      "erreur sans texte",
      "Connexion",
      new Error(""),
      "Connexion impossible sur cet appareil : erreur inconnue.",
    ],
  ])("%s", (_cas, etape, erreur, attendu) => {
    const message = messageErreurLocale(etape, erreur);
    expect(message).toBe(attendu);
    expect(message).not.toBe(MESSAGES_CONNEXION.connexionReseau);
  });
});
