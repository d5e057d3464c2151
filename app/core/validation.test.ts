import { beforeEach, describe, expect, it } from "vitest";
import { enregistrerFiche, lireFiches } from "./fiches";
import { ouvrirBase } from "./base";
import { baseNeuve } from "./outils-test";
import { ficheLisible, texteSur, validerFiche, validerFiches } from "./validation";

const BIENS = "biens_immobiliers";
const LOCATIONS = "locations_loyers";

/** A value nested `n` levels deep, as a hostile package would carry it. */
function imbrique(n: number): unknown {
  let v: unknown = "fond";
  for (let i = 0; i < n; i++) v = { v };
  return v;
}

describe("validerFiche", () => {
  it.each([
    [
      "objet dont toString n'est pas une fonction",
      { quantite_stock: { toString: 0 } },
      "« Unités / Lots » contient une valeur composée",
    ],
    [
      "liste dans un champ texte",
      { designation_bien: ["a", "b"] },
      "« Nom du bien » contient une valeur composée",
    ],
    ["fiche imbriquée sur 600 niveaux", { observations: imbrique(600) }, "valeur composée"],
    ["champ hors catalogue imbriqué", { extra: { a: 1 } }, "« extra » contient une valeur composée"],
    ["texte illisible dans un nombre", { prix_unitaire: "douze" }, "« Valeur unitaire » attend un nombre"],
    ["oui/non dans un montant", { loyer_mensuel: true }, "« Loyer cible » attend un nombre"],
    ["identifiant trop long", { id: "x".repeat(201) }, "dépasse 200 caractères"],
    ["opération trop longue", { op_uuid: "x".repeat(500) }, "dépasse 200 caractères"],
    ["fiche trop lourde", { observations: "x".repeat(300 * 1024) }, "dépasse 256 Ko"],
    ["clé du prototype", JSON.parse('{"__proto__": "x"}') as object, "nom de champ refusé"],
    ["version illisible", { version_enregistrement: "v2" }, "version"],
  ])("refuse %s avec un message clair", (_cas, valeurs, attendu) => {
    const r = validerFiche(BIENS, { id: "b1", ...valeurs });
    expect(r.ok).toBe(false);
    if (!r.ok) {
      expect(r.erreur).toContain("Fiche refusée (« Biens, lots et titres fonciers », fiche");
      expect(r.erreur).toContain(attendu);
    }
  });

  it.each([
    ["nombre lu dans un texte de nombre", { quantite_stock: "1 200" }, { quantite_stock: 1200 }],
    ["décimale à la virgule", { prix_unitaire: "12,5" }, { prix_unitaire: 12.5 }],
    ["nombre dans un champ texte", { designation_bien: 42 }, { designation_bien: "42" }],
    [
      "vide et null gardés",
      { prix_unitaire: "", observations: null },
      { prix_unitaire: "", observations: null },
    ],
    ["version en texte", { version_enregistrement: "3" }, { version_enregistrement: 3 }],
    ["champ inconnu simple gardé", { note_libre: "ok" }, { note_libre: "ok" }],
  ])("accepte et convertit : %s", (_cas, valeurs, attendu) => {
    const r = validerFiche(BIENS, { id: "b1", ...valeurs });
    expect(r).toEqual({ ok: true, fiche: { id: "b1", ...attendu } });
  });

  // The lease form's own checks stop at the form: a backup or package written before them, or a lease of
  // another device, still comes in, and the month's preparation reads a due day of 40 as the last day.
  it("laisse entrer par les autres portes un bail que le formulaire refuserait", () => {
    const bail = {
      id: "b1",
      jour_echeance: 40,
      date_debut: "01/03/2026",
      date_fin: "01/01/2026",
      revision_type: "Pourcentage périodique",
      revision_taux: "",
    };
    expect(validerFiche("baux_locataires", bail)).toEqual({ ok: true, fiche: bail });
  });

  it("refuse un module inconnu, une fiche qui n'est pas un objet et, à la demande, une fiche sans id", () => {
    expect(validerFiche("comptes", { id: "a" })).toMatchObject({
      ok: false,
      erreur: expect.stringContaining("module inconnu"),
    });
    expect(validerFiche(BIENS, [1])).toMatchObject({ ok: false });
    expect(validerFiche(BIENS, "texte")).toMatchObject({ ok: false });
    expect(validerFiche(BIENS, { designation_bien: "A" }).ok).toBe(true);
    expect(validerFiche(BIENS, { designation_bien: "A" }, { exigerId: true })).toMatchObject({
      ok: false,
      erreur: expect.stringContaining("l'identifiant de la fiche manque"),
    });
  });

  it("validerFiches s'arrête à la première fiche refusée et la nomme", () => {
    const r = validerFiches(LOCATIONS, [{ id: "l1" }, { id: "l2", locataire_nom: { toString: 0 } }]);
    expect(r).toMatchObject({ ok: false, erreur: expect.stringContaining("fiche l2") });
    expect(r.ok || r.erreur).toContain("« Nom locataire »");
  });
});

describe("lecture sûre", () => {
  beforeEach(baseNeuve);

  it("texteSur ne lève jamais, même sur un objet piégé ou cyclique", () => {
    const cycle: Record<string, unknown> = {};
    cycle.moi = cycle;
    expect(texteSur({ toString: 0 })).toBe('{"toString":0}');
    expect(texteSur(cycle)).toBe("[objet]");
    expect(texteSur(null)).toBe("");
    expect(texteSur(12)).toBe("12");
    expect(() => String({ toString: 0 })).toThrow();
  });

  it("ficheLisible rend la même fiche quand tout est simple, sinon une copie en texte", () => {
    const saine = { id: "a", n: 1 };
    expect(ficheLisible(saine)).toBe(saine);
    expect(ficheLisible({ id: "a", locataire_nom: { toString: 0 } })).toEqual({
      id: "a",
      locataire_nom: '{"toString":0}',
    });
  });

  it("une valeur composée déjà stockée se lit en texte ; l'enregistrement la refuse", async () => {
    const db = await ouvrirBase();
    await db.put(LOCATIONS, { id: "l1", locataire_nom: { toString: 0 }, est_formation: false });
    expect(await lireFiches(LOCATIONS)).toEqual([
      { id: "l1", locataire_nom: '{"toString":0}', est_formation: false },
    ]);
    await expect(
      enregistrerFiche(LOCATIONS, { id: "l2", locataire_nom: { toString: 0 } }, "p"),
    ).rejects.toThrow("« Nom locataire » contient une valeur composée");
  });
});
