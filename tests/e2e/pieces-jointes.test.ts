// Attachments on a record's sheet in Chromium: refusals, a photo reduced, opening, renaming, deleting,
// the journal and the space shown in the settings.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { choisirDansMenuPlus, demarrerAvecExemples, environnementNavigateur, ouvrirModule } from "./parcours";
import { EXECUTABLE, PDF_MINIMAL, pngUni } from "./pieces-outils";
import type { Taille } from "./outils";

const env = environnementNavigateur();

async function ouvrirPremiereFiche(page: Page, taille: Taille) {
  await ouvrirModule(page, "Biens", "Biens, lots et titres fonciers");
  const ecran = page.locator(".ecran-module");
  if (taille === "bureau") await ecran.getByRole("button", { name: "Ouvrir" }).first().click();
  else await ecran.locator("tbody tr[data-ligne] td").nth(1).click();
  return page.getByRole("region", { name: "Pièces jointes" });
}

/** What the page's store holds: the attachments (without bytes), and the size of each stored image. */
async function stockees(page: Page) {
  await page.evaluate("globalThis.__name = (f) => f");
  return page.evaluate(async () => {
    const base = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open("vantro_com_vantro_logivo");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const lire = (store: string) =>
      new Promise<Record<string, unknown>[]>((ok, ko) => {
        const r = base.transaction(store).objectStore(store).getAll();
        r.onsuccess = () => ok(r.result as Record<string, unknown>[]);
        r.onerror = () => ko(r.error);
      });
    const pieces = await lire("pieces_jointes");
    const contenus = await lire("pieces_jointes_contenus");
    const journal = (await lire("journal")).map((e) => String(e.action));
    base.close();
    const tailles: Record<string, number[]> = {};
    for (const c of contenus) {
      const p = pieces.find((x) => x.id === c.id);
      if (!p || !String(p.type).startsWith("image/")) continue;
      const image = await createImageBitmap(new Blob([c.octets as ArrayBuffer], { type: String(p.type) }));
      tailles[String(p.nom)] = [image.width, image.height];
    }
    return { pieces: pieces.map((p) => [p.nom, p.type, p.cible]), tailles, journal };
  });
}

describe.each<Taille>(["bureau", "telephone"])("pièces jointes (%s)", (taille) => {
  it("refuse en français ce qui n'est pas accepté, réduit une grande photo, ouvre, renomme et supprime", async () => {
    const { contexte, page, erreurs } = await demarrerAvecExemples(env, taille);
    const section = await ouvrirPremiereFiche(page, taille);
    await expect.poll(() => section.textContent()).toContain("Aucune pièce jointe");
    const choix = section.getByLabel("Choisir des pièces jointes");
    // The camera button is offered on phones only, and goes straight to the camera.
    const photo = section.getByLabel("Photo de l'appareil");
    expect(await photo.count()).toBe(taille === "telephone" ? 1 : 0);
    if (taille === "telephone") expect(await photo.getAttribute("capture")).toBe("environment");

    // A renamed program and an 11 MB file: each refused with its sentence, nothing stored.
    const alerte = section.getByRole("alert");
    await choix.setInputFiles({ name: "facture.pdf", mimeType: "application/pdf", buffer: EXECUTABLE });
    await expect
      .poll(() => alerte.textContent())
      .toBe(
        "Type de fichier refusé : « facture.pdf » n'est ni une image JPEG, PNG ou WebP, ni un PDF. Rien n'a été ajouté.",
      );
    const onzeMo = Buffer.concat([PDF_MINIMAL, Buffer.alloc(11 * 1024 * 1024 - PDF_MINIMAL.length, 0x20)]);
    await choix.setInputFiles({ name: "scan.pdf", mimeType: "application/pdf", buffer: onzeMo });
    await expect
      .poll(() => alerte.textContent())
      .toBe(
        "Fichier trop volumineux : « scan.pdf » fait 11,0 Mo, une pièce jointe ne peut dépasser 10 Mo. Rien n'a été ajouté.",
      );
    expect((await stockees(page)).pieces).toEqual([]);

    // A 3,000 px photo is stored at 2,000 px; a small one and a PDF as they are.
    await choix.setInputFiles([
      { name: "etat-des-lieux.png", mimeType: "image/png", buffer: pngUni(3000, 1500) },
      { name: "petite.png", mimeType: "image/png", buffer: pngUni(40, 30) },
      { name: "titre-foncier.pdf", mimeType: "application/pdf", buffer: PDF_MINIMAL },
    ]);
    await expect
      .poll(() => section.getByRole("status").textContent())
      .toBe(
        "Photo « etat-des-lieux.png » réduite à 2 000 px et ajoutée aux pièces jointes. Pièce jointe « petite.png » ajoutée. Pièce jointe « titre-foncier.pdf » ajoutée.",
      );
    const apres = await stockees(page);
    expect(apres.tailles).toEqual({ "etat-des-lieux.png": [2000, 1000], "petite.png": [40, 30] });
    expect(apres.pieces.map((p) => p[1])).toEqual(
      expect.arrayContaining(["image/png", "image/png", "application/pdf"]),
    );
    await expect.poll(() => section.locator("img.piece-vignette").count()).toBe(2);

    // An image opens in the page's viewer.
    await section.getByRole("button", { name: "Ouvrir « etat-des-lieux.png »" }).click();
    const visionneuse = page.getByRole("dialog", { name: "etat-des-lieux.png" });
    await expect.poll(() => visionneuse.getByRole("img", { name: "etat-des-lieux.png" }).count()).toBe(1);
    await visionneuse.getByRole("button", { name: "Fermer" }).click();

    // Rename, then delete after confirmation; both journaled with the addition.
    await section.getByRole("button", { name: "Renommer « petite.png »" }).click();
    await page.getByLabel("Nouveau nom").fill("  ");
    await page.getByRole("button", { name: "Renommer", exact: true }).click();
    await expect
      .poll(() =>
        page.getByRole("dialog", { name: "Renommer la pièce jointe" }).getByRole("alert").textContent(),
      )
      .toBe("Saisissez un nom pour la pièce jointe.");
    await page.getByLabel("Nouveau nom").fill("Compteur d'eau.png");
    await page.getByRole("button", { name: "Renommer", exact: true }).click();
    await expect
      .poll(() => section.getByRole("status").textContent())
      .toBe("Pièce jointe renommée en « Compteur d'eau.png ».");
    await section.getByRole("button", { name: "Supprimer « titre-foncier.pdf »" }).click();
    const confirmation = page.getByRole("dialog", { name: "Supprimer la pièce jointe" });
    await confirmation.getByRole("button", { name: "Annuler" }).click();
    const noms = section.locator(".piece-nom");
    expect(await noms.allTextContents()).toContain("titre-foncier.pdf");
    await section.getByRole("button", { name: "Supprimer « titre-foncier.pdf »" }).click();
    await confirmation.getByRole("button", { name: "Supprimer la pièce jointe" }).click();
    await expect
      .poll(() => section.getByRole("status").textContent())
      .toBe("Pièce jointe « titre-foncier.pdf » supprimée.");
    expect((await noms.allTextContents()).sort()).toEqual(["Compteur d'eau.png", "etat-des-lieux.png"]);
    const fin = await stockees(page);
    expect(fin.pieces.map((p) => p[0]).sort()).toEqual(["Compteur d'eau.png", "etat-des-lieux.png"]);
    expect(fin.journal.filter((a) => a.includes("PIECE_JOINTE")).sort()).toEqual([
      "AJOUT_PIECE_JOINTE",
      "AJOUT_PIECE_JOINTE",
      "AJOUT_PIECE_JOINTE",
      "RENOMMAGE_PIECE_JOINTE",
      "SUPPRESSION_PIECE_JOINTE",
    ]);

    // The settings count what the attachments take.
    if (taille === "telephone") {
      await page.locator(".barre-contexte-module").getByRole("button", { name: "Retour" }).click();
      await choisirDansMenuPlus(page, "Paramètres", true);
    } else await page.getByRole("banner").getByRole("button", { name: "Paramètres" }).click();
    await expect
      .poll(() => page.getByRole("region", { name: "Stockage" }).textContent())
      .toMatch(/Pièces jointes : 2 fichier\(s\), \d+ Ko\./);
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
