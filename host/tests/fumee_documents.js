// Test-only script, run in the window's page by the documents smoke test (never on a normal start): the owner
// is created through the wizard, the examples loaded, and "Exporter PDF" pressed on a rental's sheet, as a
// user would; the host's answer comes back in the module's message bar.
(async () => {
  const hote = window.__VANTRO_HOTE__;

  const attendre = async (trouver, message, delai = 30000) => {
    const fin = Date.now() + delai;
    for (;;) {
      const trouve = trouver();
      if (trouve) return trouve;
      if (Date.now() > fin) throw new Error(message);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const texte = (el) => (el.textContent || "").trim();
  const bouton = (libelle, racine = document) =>
    [...racine.querySelectorAll("button")].find((b) => texte(b) === libelle && !b.disabled);
  const cliquer = async (libelle, racine) =>
    (await attendre(() => bouton(libelle, racine), "bouton absent : " + libelle)).click();
  // React reads the value through the native setter, then the input event.
  const saisir = async (libelle, valeur) => {
    const etiquette = await attendre(
      () => [...document.querySelectorAll("label")].find((l) => texte(l) === libelle),
      "champ absent : " + libelle,
    );
    const champ = etiquette.control;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(champ, valeur);
    champ.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const titre = (debut) =>
    attendre(
      () => [...document.querySelectorAll("h1, h2")].find((h) => texte(h).startsWith(debut)),
      "écran absent : " + debut,
    );

  try {
    if (!hote || typeof hote.appeler !== "function") throw new Error("pont absent");
    await saisir("Identifiant du Propriétaire *", "proprio");
    await saisir("Code PIN personnel (6 chiffres) *", "123456");
    await saisir("Confirmer le code PIN *", "123456");
    await cliquer("Créer le compte et démarrer");
    await titre("Tableau de bord");
    // The button names how many modules the examples fill; that count grows with the application.
    // Disabled while the examples are written, gone once they are.
    const exemples = () =>
      [...document.querySelectorAll("button")].find((b) =>
        /^Charger des exemples \(\d+ modules\)$/.test(texte(b)),
      );
    (await attendre(() => !exemples()?.disabled && exemples(), "bouton absent : Charger des exemples")).click();
    await attendre(() => !exemples(), "exemples jamais chargés");
    const acces = await attendre(
      () =>
        [...document.querySelectorAll(".acces-rapide button")].find((b) => texte(b).includes("Locations")),
      "accès aux locations absent",
    );
    acces.click();
    await titre("Locations, baux et loyers");
    await cliquer(
      "Ouvrir",
      await attendre(() => document.querySelector(".ecran-module tbody"), "liste vide"),
    );
    await titre("Fiche Quittance loyer — ");
    await cliquer("Exporter PDF");
    const message = await attendre(() => {
      const m = document.querySelector(".ecran-module .barre-message-texte");
      return m && texte(m) ? texte(m) : null;
    }, "aucun message après l'export");
    const trouve = /^Fichier enregistré dans : (.+) \(Portrait \(A4 vertical\)\)$/.exec(message);
    if (!trouve) throw new Error("message inattendu : " + message);
    await hote.appeler("terminer_test", { ok: true, message: "chemin=" + trouve[1] });
  } catch (e) {
    if (hote) await hote.appeler("terminer_test", { ok: false, message: String((e && e.message) || e) });
  }
})();
