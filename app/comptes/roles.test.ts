import { libelleRole, permissionsDuRole } from "./roles";

describe("permissionsDuRole", () => {
  it.each([
    ["proprietaire", [true, true, true, true, true]],
    ["gestionnaire", [true, true, false, false, true]],
    ["operateur", [true, false, false, false, false]],
    ["lecteur", [false, false, false, false, false]],
    ["administrateur", [false, false, false, false, false]],
    [undefined, [false, false, false, false, false]],
    ["toString", [false, false, false, false, false]],
  ])("%s", (role, attendu) => {
    const p = permissionsDuRole(role);
    expect([
      p.peutEcrire,
      p.peutSupprimer,
      p.peutGererEquipe,
      p.peutGererParametres,
      p.peutVoirAudit,
    ]).toEqual(attendu);
  });

  it("hands out a copy that cannot change the role table", () => {
    permissionsDuRole("lecteur").peutEcrire = true;
    expect(permissionsDuRole("lecteur").peutEcrire).toBe(false);
  });
});

describe("libelleRole", () => {
  it.each([
    ["proprietaire", "Propriétaire"],
    ["gestionnaire", "Gestionnaire"],
    ["operateur", "Opérateur"],
    ["lecteur", "Lecteur"],
    ["inconnu", "Lecteur"],
    [null, "Lecteur"],
  ])("%s → %s", (role, libelle) => {
    expect(libelleRole(role)).toBe(libelle);
  });
});
