// Module screens in Chromium, desktop and phone: list, form, sheet, quick creation, roles.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { demarrerAvecExemples, environnementNavigateur, messageBarre, ouvrirModule } from "./parcours";
import type { Taille } from "./outils";

const champ = (page: Page, libelle: string) => page.locator("main form").getByLabel(libelle, { exact: true });

describe.each<Taille>(["bureau", "telephone"])("écrans de module (%s)", (taille) => {
  const env = environnementNavigateur();

  it("locations : liste d'exemples, saisie calculée, messages sous les champs, modification, tri, suppression", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille);
    await ouvrirModule(page, "Locations", "Locations, baux et loyers");
    const ecran = page.locator(".ecran-module");
    await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("3 éléments (exemples)");

    if (taille === "telephone") {
      const entetes = await ecran.locator("thead th").allTextContents();
      expect(entetes.slice(1)).toEqual(["Réf.", "Date ▼", "Total dû", "⋮"]);
      await expect.poll(() => ecran.locator("tfoot td").first().textContent()).toBe("Total (3)");
      await expect.poll(() => ecran.locator("tfoot").textContent()).toContain("380 000 FCFA");
    }

    // A new receipt: required and date messages under their fields, nothing saved.
    await page.getByRole("button", { name: "Ajouter Quittance loyer" }).click();
    // The grid follows the layout: row shares on a desktop, half and whole lines on a phone.
    const largeurs = await page
      .locator('main form .champ-boite[data-rangee="0"]')
      .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().width));
    const total = largeurs.reduce((s, l) => s + l, 0);
    if (taille === "bureau")
      expect(largeurs.map((l) => Math.round((l / total) * 100))).toEqual([22, 22, 22, 34]);
    else expect(largeurs.map((l) => Math.round((l / largeurs[2]) * 100))).toEqual([50, 50, 100, 100]);
    await champ(page, "Date échéance *").fill("31/04/2026");
    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    const erreursChamps = page.locator("main form .erreur-champ");
    await expect
      .poll(() => erreursChamps.allTextContents())
      .toEqual(
        expect.arrayContaining([
          "Le champ « Code bien » est obligatoire.",
          "La date 31/04/2026 n'existe pas dans le calendrier.",
          "Le champ « Mois facturés » est obligatoire.",
        ]),
      );

    // Letters in a number field are dropped; the total and the arrears compute as one types.
    await champ(page, "Date échéance *").fill("05/12/2026");
    await champ(page, "Code bien *").fill("KLV-2026-002");
    // The property's target rent, not its unit value (9 500 000).
    await expect.poll(() => champ(page, "Loyer mensuel (FCFA) *").inputValue()).toBe("440 000");
    await champ(page, "Nom locataire *").fill("Locataire Essai");
    await champ(page, "Téléphone *").fill("+242 06 555 44 33");
    await champ(page, "Mois / Période *").fill("Décembre 2026");
    await champ(page, "Mois facturés *").fill("3abc");
    await champ(page, "Loyer mensuel (FCFA) *").fill("110000");
    await expect.poll(() => champ(page, "Total dû (FCFA)").inputValue()).toBe("330 000 FCFA");
    await champ(page, "Montant encaissé (FCFA) *").fill("400000");
    await expect.poll(() => champ(page, "Arriéré restant (FCFA)").inputValue()).toBe("0 FCFA");
    await champ(page, "Montant encaissé (FCFA) *").fill("-5");
    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await expect
      .poll(() => erreursChamps.allTextContents())
      .toEqual(["Le champ « Montant encaissé » ne peut pas être négatif."]);
    await champ(page, "Montant encaissé (FCFA) *").fill("100000");
    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await expect.poll(() => messageBarre(page).textContent()).toBe("Enregistrement créé avec succès.");
    await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("4 éléments");

    // Edit it down to 9 000 so that a numeric sort puts it first, where a text sort would not.
    await page.getByRole("searchbox", { name: "Rechercher dans Locations, baux et loyers" }).fill("essai");
    await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("1 élément");
    if (taille === "bureau") await ecran.getByRole("button", { name: "Modifier" }).click();
    else {
      await ecran.getByRole("button", { name: /^Actions pour LOC-/ }).click();
      await page.getByRole("button", { name: "Modifier l'enregistrement" }).click();
    }
    await champ(page, "Mois facturés *").fill("1");
    await champ(page, "Loyer mensuel (FCFA) *").fill("9000");
    await champ(page, "Montant encaissé (FCFA) *").fill("0");
    await page.getByRole("button", { name: "Mettre à jour" }).click();
    await expect.poll(() => messageBarre(page).textContent()).toBe("Modifications enregistrées.");
    await page.getByRole("searchbox", { name: "Rechercher dans Locations, baux et loyers" }).fill("");
    await ecran
      .locator("thead")
      .getByRole("button", { name: /^Total dû/ })
      .click();
    const premiereLigne = ecran.locator("tbody tr[data-ligne]").first();
    await expect.poll(() => premiereLigne.textContent()).toContain("9 000 FCFA");
    await expect
      .poll(() =>
        ecran
          .locator("thead")
          .getByRole("button", { name: /^Total dû/ })
          .textContent(),
      )
      .toBe(taille === "bureau" ? "Total dû [A-Z]" : "Total dû ▲");

    // The sheet, then its deletion, back to the list.
    await premiereLigne.locator("td").nth(1).click();
    if (taille === "bureau") await premiereLigne.getByRole("button", { name: "Ouvrir" }).click();
    await page.getByRole("heading", { name: /^Fiche Quittance loyer — LOC-/ }).waitFor();
    await page.getByRole("button", { name: "Supprimer" }).click();
    const confirmation = page.getByRole("dialog", { name: "Confirmer la suppression" });
    await expect.poll(() => confirmation.textContent()).toContain("cette fiche (Quittance loyer)");
    await confirmation.getByRole("button", { name: "Confirmer la suppression" }).click();
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("1 élément(s) supprimé(s) définitivement.");
    await expect.poll(() => ecran.locator(".entete-module p").textContent()).toBe("3 éléments (exemples)");

    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("biens : recherche sans accents, modification d'un exemple, sélection gardée par le filtre, suppression groupée", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille);
    await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
    const ecran = page.locator(".ecran-module");
    const compte = ecran.locator(".entete-module p");

    await page
      .getByRole("searchbox", { name: "Rechercher dans Biens, lots et titres fonciers" })
      .fill("loue");
    await expect.poll(() => compte.textContent()).toBe("2 éléments (exemples)");
    await page.getByRole("searchbox", { name: "Rechercher dans Biens, lots et titres fonciers" }).fill("");

    // Editing an example turns it into an ordinary record, one version further.
    await page
      .getByRole("searchbox", { name: "Rechercher dans Biens, lots et titres fonciers" })
      .fill("KLV-2026-001");
    if (taille === "bureau") await ecran.getByRole("button", { name: "Modifier" }).click();
    else {
      await ecran.getByRole("button", { name: "Actions pour KLV-2026-001" }).click();
      await page.getByRole("button", { name: "Modifier l'enregistrement" }).click();
    }
    await champ(page, "Nom du bien *").fill("Villa rénovée");
    await page.getByRole("button", { name: "Mettre à jour" }).click();
    await expect.poll(() => messageBarre(page).textContent()).toBe("Modifications enregistrées.");
    await expect.poll(() => compte.textContent()).toBe("1 élément");
    if (taille === "bureau") await ecran.getByRole("button", { name: "Ouvrir" }).click();
    else await ecran.locator("tbody tr[data-ligne] td").nth(1).click();
    await page.getByText("Version 2").waitFor();
    // The record's own fields come first; feature sections follow.
    await expect.poll(() => page.locator(".fiche-grille").first().textContent()).toContain("Villa rénovée");
    if (taille === "bureau") await ecran.getByRole("button", { name: "Retour à la liste" }).click();
    else await page.locator(".barre-contexte-module").getByRole("button", { name: "Retour" }).click();
    await page.getByRole("searchbox", { name: "Rechercher dans Biens, lots et titres fonciers" }).fill("");
    await expect.poll(() => compte.textContent()).toBe("3 éléments");

    await page.getByRole("combobox", { name: "Filtrer par statut" }).selectOption("Loué");
    await page.getByRole("checkbox", { name: "Tout sélectionner" }).check();
    await page.getByRole("combobox", { name: "Filtrer par statut" }).selectOption("TOUS");
    await expect.poll(() => compte.textContent()).toBe("3 éléments");
    await page.getByRole("button", { name: "Supprimer (2)" }).click();
    await page
      .getByRole("dialog", { name: "Confirmer la suppression" })
      .getByRole("button", { name: "Confirmer la suppression" })
      .click();
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe("2 élément(s) supprimé(s) définitivement.");
    await expect.poll(() => compte.textContent()).toBe("1 élément");

    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("création rapide d'un bien depuis une quittance, puis dialogue de sortie d'un formulaire modifié", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille);
    await ouvrirModule(page, "Locations", "Locations, baux et loyers");
    await page.getByRole("button", { name: "Ajouter Quittance loyer" }).click();
    await page.getByRole("button", { name: "Créer rapidement : Bien immobilier" }).click();
    const rapide = page.getByRole("dialog", { name: "Création rapide : Bien immobilier" });
    const code = await rapide.getByLabel("Code bien *", { exact: true }).inputValue();
    expect(code).toMatch(/^BIE-\d{4}-\d{4}$/);
    await rapide.getByLabel("Nom du bien *", { exact: true }).fill("Duplex des manguiers");
    await rapide.getByLabel("Quartier / Ville *", { exact: true }).fill("Bacongo");
    await rapide.getByLabel("Unités / Lots *", { exact: true }).fill("1");
    await rapide.getByRole("button", { name: "Créer et sélectionner" }).click();
    await expect
      .poll(() => rapide.locator(".erreur-champ").textContent())
      .toBe("Le champ « Valeur unitaire » est obligatoire.");
    await rapide.getByLabel("Valeur unitaire (FCFA) *", { exact: true }).fill("150000");
    await rapide.getByLabel("Loyer cible (FCFA) *", { exact: true }).fill("150000");
    await rapide.getByRole("button", { name: "Créer et sélectionner" }).click();
    await rapide.waitFor({ state: "detached" });
    await expect
      .poll(() => messageBarre(page).textContent())
      .toBe(`Bien immobilier « ${code} » créé et sélectionné.`);
    await expect.poll(() => champ(page, "Code bien *").inputValue()).toBe(code);
    await expect.poll(() => champ(page, "Loyer mensuel (FCFA) *").inputValue()).toBe("150 000");

    // Back from the dirty form asks first, and "Continuer la saisie" keeps the input.
    // The application's Back goes through the screen first: the header button from 640 px below the desktop
    // width, the module's own context bar on phones.
    if (taille === "bureau") {
      await page.setViewportSize({ width: 800, height: 800 });
      await page.getByRole("banner").getByRole("button", { name: "Retour" }).click();
    } else {
      await page.locator(".barre-contexte-module").getByRole("button", { name: "Retour" }).click();
    }
    const dialogue = page.getByRole("dialog", { name: "Modifications non enregistrées" });
    await dialogue.getByRole("button", { name: "Continuer la saisie" }).click();
    await expect.poll(() => champ(page, "Code bien *").inputValue()).toBe(code);
    await page.locator("main form").getByRole("button", { name: "Annuler" }).click();
    await dialogue.getByRole("button", { name: "Abandonner" }).click();
    await expect
      .poll(() => page.locator(".ecran-module .entete-module p").textContent())
      .toBe("3 éléments (exemples)");

    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("un compte lecteur ne voit ni « + » ni suppression", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille);
    // The reader is written straight into the accounts store, then signed in for this tab.
    await page.evaluate(async () => {
      const base = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("vantro_com_vantro_logivo");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      await new Promise<void>((ok, ko) => {
        const tx = base.transaction("comptes", "readwrite");
        tx.objectStore("comptes").put({
          id: "lecteur-essai",
          identifiant: "lecteur",
          nom_affiche: "Lecteur",
          nom_complet: "Lecteur Essai",
          role: "lecteur",
          sel_hex: "00",
          pin_hash_hex: "00",
          actif: true,
          cree_le: new Date().toISOString(),
        });
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      base.close();
      sessionStorage.setItem("vantro-session-uid", "lecteur-essai");
    });
    await page.reload();
    await ouvrirModule(page, "Locations", "Locations, baux et loyers");
    const ecran = page.locator(".ecran-module");
    await expect
      .poll(() => ecran.locator(".entete-module p").textContent())
      .toBe("3 éléments (exemples) · Lecture seule");
    await expect.poll(() => page.getByRole("button", { name: "Ajouter Quittance loyer" }).count()).toBe(0);
    await page.getByRole("checkbox", { name: "Tout sélectionner" }).check();
    await expect.poll(() => page.getByRole("button", { name: /^Supprimer/ }).count()).toBe(0);
    if (taille === "bureau") await ecran.getByRole("button", { name: "Ouvrir" }).first().click();
    else await ecran.locator("tbody tr[data-ligne] td").nth(1).click();
    await page.getByRole("heading", { name: /^Fiche Quittance loyer — / }).waitFor();
    await expect.poll(() => page.getByRole("button", { name: "Supprimer" }).count()).toBe(0);
    await expect.poll(() => page.getByRole("button", { name: "Modifier" }).count()).toBe(0);
    await expect.poll(() => page.getByRole("button", { name: "WhatsApp" }).count()).toBe(1);

    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
