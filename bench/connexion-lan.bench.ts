// A collaborator's sign-in and first access as a phone makes them: the page at http://10.77.77.77:PORT (an
// insecure origin, so no WebCrypto: the PBKDF2 digests run in workers), answered inside Debian's Chromium by
// build/vantro-lan on 127.0.0.1. Times from the button to the dashboard, and the longest main-thread task
// meanwhile (long tasks, over 50 ms). Prints figures; targets: sign-in ≤ 3 s, first access ≤ 6 s, no freeze
// over 100 ms.
import type { Browser, Page } from "playwright-core";
import { chargeMachine, exigerDist } from "./outils-banc";

const TOURS = 3;
const TABLEAU = "Tableau de bord — SCI Les Palmiers";

interface Mesure {
  ms: number;
  /** Up to the sign-in request: the digests' share. */
  msEmpreintes: number;
  plusLongueTache: number;
  plusLongueTacheEmpreintes: number;
}

type Lan = Awaited<ReturnType<typeof import("../tests/e2e/equipe-outils").demarrerLan>>;

const champ = (page: Page, libelle: string) => page.getByLabel(libelle, { exact: true });

/** Runs `action` and measures until the dashboard shows, with the long tasks of that span. */
async function mesurer(page: Page, action: () => Promise<void>): Promise<Mesure> {
  const debut = await page.evaluate(() => performance.now());
  await action();
  await page.getByRole("heading", { name: TABLEAU }).waitFor({ timeout: 60_000 });
  return page.evaluate((t0) => {
    const fin = performance.now();
    const taches = (globalThis as unknown as { __longues: { debut: number; duree: number }[] }).__longues;
    // The sign-in request leaves once every digest is ready: what comes before it is the digests' time.
    const envoi = performance
      .getEntriesByType("resource")
      .filter((e) => e.name.endsWith("/api/wifi/login") && e.startTime >= t0)
      .map((e) => e.startTime)[0];
    const entre = (a: number, b: number) =>
      Math.max(0, ...taches.filter((t) => t.debut + t.duree >= a && t.debut <= b).map((t) => t.duree));
    return {
      ms: fin - t0,
      msEmpreintes: (envoi ?? fin) - t0,
      plusLongueTache: entre(t0, fin),
      plusLongueTacheEmpreintes: entre(t0, envoi ?? fin),
    };
  }, debut);
}

async function telephone(navigateur: Browser, lan: Lan, chemin: string) {
  const { telephoneSurLeReseau, capacitesPage } = await import("../tests/e2e/equipe-outils");
  const tel = await telephoneSurLeReseau(navigateur, lan);
  // tsx names inner functions through a helper that the page does not have.
  await tel.contexte.addInitScript("globalThis.__name = (f) => f");
  await tel.contexte.addInitScript(() => {
    const w = globalThis as unknown as { __longues: { debut: number; duree: number }[] };
    w.__longues = [];
    new PerformanceObserver((liste) => {
      for (const e of liste.getEntries()) w.__longues.push({ debut: e.startTime, duree: e.duration });
    }).observe({ type: "longtask", buffered: true });
  });
  const page = await tel.contexte.newPage();
  await page.goto(`${tel.url}${chemin}`);
  const c = await capacitesPage(page);
  if (c.isSecureContext !== false || c.subtle !== "undefined") throw new Error("origine sûre inattendue");
  return { tel, page };
}

function resume(nom: string, mesures: Mesure[], cible: number): string {
  const secondes = (cle: "ms" | "msEmpreintes") => {
    const v = mesures.map((m) => m[cle]).sort((a, b) => a - b);
    return `médiane ${(v[Math.floor(v.length / 2)] / 1000).toFixed(2)} s, max ${(v[v.length - 1] / 1000).toFixed(2)} s`;
  };
  const pire = (cle: "plusLongueTache" | "plusLongueTacheEmpreintes") =>
    Math.max(...mesures.map((m) => m[cle])).toFixed(0);
  return (
    `${nom} (${TOURS} tours) : ${secondes("ms")} (cible ≤ ${cible} s), dont empreintes ` +
    `${secondes("msEmpreintes")} ; plus longue tâche du fil principal ${pire("plusLongueTache")} ms, ` +
    `${pire("plusLongueTacheEmpreintes")} ms pendant les empreintes (cible ≤ 100 ms)`
  );
}

async function main(): Promise<void> {
  exigerDist();
  const { ouvrirNavigateur } = await import("../tests/e2e/outils");
  const { compteStocke, demarrerLan, invitation } = await import("../tests/e2e/equipe-outils");
  const habitue = {
    id: "c-habitue",
    identifiant: "habitue",
    nom_complet: "Awa Ndiaye",
    role: "gestionnaire",
    motDePasse: "mon-secret",
    pin: "222222",
  };
  const nouveaux = Array.from({ length: TOURS }, (_, i) => ({
    id: `c-nouveau-${i}`,
    identifiant: `nouveau${i}`,
    nom_complet: `Nouveau ${i}`,
    role: "operateur",
    motDePasse: "initial1",
    pin: "111111",
    premier_acces: true,
  }));
  const lan = await demarrerLan({
    app_nom: "VANTRO Logivo Pro",
    structure: { nomOrganisme: "SCI Les Palmiers" },
    comptes: [habitue, ...nouveaux].map(compteStocke),
    invitations: nouveaux.map((c, i) => invitation(`10000${i}`, c)),
    tables: {},
    tombstones: [],
  });
  const navigateur = await ouvrirNavigateur();
  try {
    console.log(`(${chargeMachine()})`);
    const connexions: Mesure[] = [];
    for (let i = 0; i < TOURS; i++) {
      const { tel, page } = await telephone(navigateur, lan, "/");
      await page.getByRole("button", { name: "Connexion directe" }).click();
      await champ(page, "Identifiant collaborateur *").fill(habitue.identifiant);
      await champ(page, "Mot de passe personnel *").fill(habitue.motDePasse);
      await champ(page, "Code PIN personnel à 6 chiffres *").fill(habitue.pin);
      connexions.push(
        await mesurer(page, () => page.getByRole("button", { name: "Se connecter à l'équipe" }).click()),
      );
      await tel.fermer();
    }
    console.log(resume("Connexion directe (2 empreintes)", connexions, 3));

    const premiers: Mesure[] = [];
    for (const [i, c] of nouveaux.entries()) {
      const { tel, page } = await telephone(navigateur, lan, `/rejoindre-equipe?invite=10000${i}`);
      await page.getByRole("button", { name: "Valider le code d'invitation" }).click();
      await page.getByRole("heading", { name: "Connexion collaborateur" }).waitFor();
      await champ(page, "Mot de passe initial (remis par le Propriétaire) *").fill(c.motDePasse);
      await champ(page, "Code PIN initial à 6 chiffres *").fill(c.pin);
      await champ(page, "Nouveau mot de passe personnel (6+ car.) *").fill("nouveau-secret");
      await champ(page, "Confirmer le nouveau mot de passe *").fill("nouveau-secret");
      await champ(page, "Nouveau PIN (6 chiffres) *").fill("654321");
      await champ(page, "Confirmer le nouveau PIN *").fill("654321");
      premiers.push(
        await mesurer(page, () =>
          page.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }).click(),
        ),
      );
      await tel.fermer();
    }
    console.log(resume("Premier accès (4 empreintes)", premiers, 6));
    console.log(`(${chargeMachine()})`);
  } finally {
    await navigateur.close();
    await lan.nettoyer();
  }
}

void main().catch((e: unknown) => {
  console.error(e);
  process.exit(1);
});
