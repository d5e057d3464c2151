// Test-only script, run in the window's page by the smoke test (never on a normal start). Phase "ecriture"
// stores a mark and saves a file through the bridge; phase "relecture" checks the mark survived the restart.
(async () => {
  const hote = window.__VANTRO_HOTE__;
  const MARQUE = "__MARQUE__";
  const PHASE = "__PHASE__";
  const BASE_APP = "vantro_com_vantro_logivo";

  const attendre = async (condition, message, delai = 20000) => {
    const fin = Date.now() + delai;
    while (!(await condition())) {
      if (Date.now() > fin) throw new Error(message);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const requete = (r) =>
    new Promise((ok, ko) => {
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
  const ouvrirEssai = () => {
    const r = indexedDB.open("vantro_essai_fumee", 1);
    r.onupgradeneeded = () => r.result.createObjectStore("essai", { keyPath: "id" });
    return requete(r);
  };

  try {
    if (!hote || typeof hote.appeler !== "function") throw new Error("pont absent");
    if (location.href !== "vantro://app/index.html") throw new Error("page inattendue : " + location.href);
    if (!window.isSecureContext) throw new Error("contexte non sécurisé");
    if (innerWidth !== 1200 || innerHeight !== 800) throw new Error(`taille ${innerWidth}×${innerHeight}`);

    // The application itself started and opened its database.
    await attendre(
      () => document.getElementById("racine")?.childElementCount > 0,
      "application non affichée",
    );
    await attendre(
      async () => (await indexedDB.databases()).some((b) => b.name === BASE_APP),
      "base de l'application jamais ouverte",
    );

    // The page's rules come with it, and they refuse string evaluation.
    const reponse = await fetch("/index.html");
    const politique = reponse.headers.get("content-security-policy") || "";
    if (!politique.includes("default-src 'self'") || politique.includes("unsafe-eval"))
      throw new Error("politique de contenu inattendue : " + politique);
    // A screen's address gets the page itself; a missing file does not.
    const ecran = await fetch("/modules/biens_immobiliers");
    if (!ecran.ok || !(await ecran.text()).includes('id="racine"'))
      throw new Error("repli sur la page absent");
    if ((await fetch("/assets/absent.js")).status !== 404) throw new Error("fichier absent servi");

    const script = document.createElement("script");
    script.textContent =
      "try { eval('1'); window.__evalPermis = true; } catch { window.__evalPermis = false; }";
    document.head.appendChild(script);
    if (window.__evalPermis !== false) throw new Error("eval permis");

    const db = await ouvrirEssai();
    if (PHASE === "ecriture") {
      const tx = db.transaction("essai", "readwrite");
      tx.objectStore("essai").put({ id: 1, marque: MARQUE });
      await new Promise((ok, ko) => {
        tx.oncomplete = ok;
        tx.onerror = () => ko(tx.error);
      });
      localStorage.setItem("vantro-essai-fumee", MARQUE);

      const chemin = await hote.appeler("enregistrer_fichier_local", {
        dossierApp: "VANTRO Logivo Pro",
        nomFichier: "fumée " + MARQUE + ".txt",
        contenuBase64: btoa("bonjour " + MARQUE),
        ouvrirApres: false,
      });
      // A refused call rejects with the French text as an Error.
      const refus = await hote.appeler("enregistrer_fichier_local", { contenuBase64: "QU*D" }).then(
        () => null,
        (e) => e,
      );
      if (!(refus instanceof Error) || refus.message !== "Caractère base64 invalide")
        throw new Error("refus inattendu : " + refus);
      const inconnue = await hote.appeler("commande_inexistante", {}).then(
        () => null,
        (e) => e,
      );
      if (!(inconnue instanceof Error)) throw new Error("commande inconnue acceptée");
      // The LAN commands share the bridge: before any start the server is off.
      const etat = JSON.parse(await hote.appeler("etat_serveur_wifi", {}));
      if (etat.actif !== false || etat.port !== 47820)
        throw new Error("état Wi-Fi inattendu : " + JSON.stringify(etat));
      await hote.appeler("terminer_test", { ok: true, message: "chemin=" + chemin });
    } else {
      const ligne = await requete(db.transaction("essai").objectStore("essai").get(1));
      if (!ligne || ligne.marque !== MARQUE)
        throw new Error("base perdue au redémarrage : " + JSON.stringify(ligne));
      if (localStorage.getItem("vantro-essai-fumee") !== MARQUE) throw new Error("stockage local perdu");
      // The window never leaves the application's origin: another page would get the bridge.
      location.href = "http://127.0.0.1:__PORT__/";
      await new Promise((r) => setTimeout(r, 1500));
      if (location.href !== "vantro://app/index.html") throw new Error("navigation hors de l'application");
      await hote.appeler("terminer_test", { ok: true, message: "relu=" + MARQUE });
    }
  } catch (e) {
    if (hote) await hote.appeler("terminer_test", { ok: false, message: String((e && e.message) || e) });
  }
})();
