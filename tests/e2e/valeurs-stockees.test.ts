// A value stored before the doors were checked, and not what its field expects (an object whose toString
// is not a function), in Chromium: the dashboard, its cockpit, the list and the record show it as text,
// after a reload too; the application never goes blank.
import { describe, expect, it } from "vitest";
import { deposerFiches, nouveauContexte, ouvrirApplication } from "./outils";
import { environnementNavigateur, ouvrirModule } from "./parcours";
import { creerCompte } from "./application-outils";

const PIEGE = { toString: 0 };
const TEXTE_PIEGE = '{"toString":0}';
const ECHEC = "Cet écran n'a pas pu s'afficher";

describe("valeur stockée d'un autre type que son champ", () => {
  const env = environnementNavigateur();

  it("une location dont le « Nom locataire » est un objet s'affiche en texte, même après rechargement", async () => {
    const contexte = await nouveauContexte(env.navigateur, "bureau");
    const { page, erreurs } = await ouvrirApplication(contexte, env.serveur.url);
    await creerCompte(page);
    await deposerFiches(page, {
      locations_loyers: [
        {
          id: "loc-piege",
          reference_loyer: "LOC-PIEGE",
          date_echeance: "01/01/2026",
          code_bien: "BIE-1",
          locataire_nom: PIEGE,
          telephone: "+242 06 000 0000",
          quantite: 1,
          prix_unitaire: 100_000,
          montant_total: 100_000,
          montant_verse: PIEGE,
          reste_a_payer: 100_000,
          statut: "En retard",
          op_uuid: "op-piege",
          version_enregistrement: 1,
          cree_le: "2026-01-01T00:00:00.000Z",
          modifie_le: "2026-01-01T00:00:00.000Z",
          est_exemple: false,
          est_formation: false,
        },
      ],
    });
    for (let passage = 0; passage < 2; passage++) {
      await page.reload();
      await page.getByRole("heading", { name: /^Tableau de bord — / }).waitFor();
      await page.getByRole("region", { name: /^Ce mois-ci — / }).waitFor();
      expect(await page.getByText(ECHEC).count()).toBe(0);
      await ouvrirModule(page, "Locations", "Locations, baux et loyers");
      const ligne = page.getByRole("row", { name: /LOC-PIEGE/ });
      await expect.poll(() => ligne.textContent()).toContain(TEXTE_PIEGE);
      await ligne.getByText("LOC-PIEGE").click();
      await expect.poll(() => page.getByText(TEXTE_PIEGE).count()).toBeGreaterThan(0);
      expect(await page.getByText(ECHEC).count()).toBe(0);
    }
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
