import { describe, expect, it } from "vitest";
import { compteApresRechargement, type Compte } from "./compte";

const proprietaire: Compte = {
  id: "c-1",
  identifiant: "proprietaire",
  nom_affiche: "Propriétaire",
  nom_complet: "Awa Diallo",
  role: "proprietaire",
  sel_hex: "00",
  pin_hash_hex: "aa",
  actif: true,
  cree_le: "2026-01-01T00:00:00.000Z",
};

describe("le compte connecté après une nouvelle lecture des comptes (restauration)", () => {
  const cas: [string, Compte | null, Compte[], Compte | null | "meme"][] = [
    ["personne de connecté : rien ne change", null, [proprietaire], null],
    ["inchangé : le même objet, sans nouveau rendu", proprietaire, [{ ...proprietaire }], "meme"],
    [
      "rôle changé par la sauvegarde : la version restaurée",
      proprietaire,
      [{ ...proprietaire, role: "lecteur" }],
      { ...proprietaire, role: "lecteur" },
    ],
    ["absent de la sauvegarde : déconnecté", proprietaire, [{ ...proprietaire, id: "c-2" }], null],
    ["désactivé dans la sauvegarde : déconnecté", proprietaire, [{ ...proprietaire, actif: false }], null],
  ];
  it.each(cas)("%s", (_nom, courant, stockes, attendu) => {
    const r = compteApresRechargement(courant, stockes);
    if (attendu === "meme") expect(r).toBe(courant);
    else expect(r).toEqual(attendu);
  });
});
