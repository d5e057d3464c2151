// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { catalogue } from "../core";
import type { Compte } from "../comptes/compte";
import { Cadre, type ProprietesCadre } from "./Cadre";
import type { CleEcran } from "./ecrans";
import { etatInitial, type EtatNavigation } from "./navigation";

afterEach(cleanup);

const compte = (role: string): Compte => ({
  id: "c1",
  identifiant: "proprio",
  nom_affiche: "proprio",
  nom_complet: "Awa Proprio",
  role,
  sel_hex: "",
  pin_hash_hex: "",
  actif: true,
  cree_le: "2026-01-01T00:00:00.000Z",
});

const TOUS: ReadonlySet<CleEcran> = new Set(["accueil", "module", "parametres", "journal"]);

function dessiner(largeur: number, modif: Partial<ProprietesCadre> = {}, nav: Partial<EtatNavigation> = {}) {
  const rappels = {
    onNaviguer: vi.fn(),
    onRetour: vi.fn(),
    onBasculerTiroir: vi.fn(),
    onBasculerMenuPlus: vi.fn(),
    onBasculerBarreLaterale: vi.fn(),
    onBasculerTheme: vi.fn(),
    onFermerMenus: vi.fn(),
    onVerrouiller: vi.fn(),
    onQuitterFormation: vi.fn(),
    onContinuerSaisie: vi.fn(),
    onQuitterSansEnregistrer: vi.fn(),
  };
  render(
    <Cadre
      compte={compte("proprietaire")}
      modules={catalogue}
      nav={{ ...etatInitial("module1"), ...nav }}
      ecransDisponibles={TOUS}
      modeCollaborateur={false}
      modeFormation={false}
      theme="clair"
      largeur={largeur}
      telephone={largeur < 640}
      barreLateraleRepliee={false}
      {...rappels}
      {...modif}
    >
      <p>écran</p>
    </Cadre>,
  );
  return rappels;
}

describe("cadre selon la largeur", () => {
  it.each([
    // width, sidebar, bottom bar, header back button (outside the dashboard), theme button
    [390, false, true, false, false],
    [700, true, false, true, true],
    [1200, true, false, false, true],
  ])("%i px", (largeur, laterale, inferieure, retour, themeEnTete) => {
    dessiner(largeur, {}, { ecran: "module", moduleId: "module2" });
    expect(screen.queryByRole("navigation", { name: "Navigation principale" }) !== null).toBe(laterale);
    expect(screen.queryByRole("navigation", { name: "Navigation mobile" }) !== null).toBe(inferieure);
    expect(screen.queryByRole("button", { name: "Retour" }) !== null).toBe(retour);
    expect(screen.queryByRole("button", { name: "Changer de thème" }) !== null).toBe(themeEnTete);
  });

  it("1200 px : noms complets et bouton « Masquer menu » ; 700 px : noms courts et bouton « Menu principal »", () => {
    dessiner(1200);
    const large = screen.getByRole("navigation", { name: "Navigation principale" });
    expect(within(large).getByRole("button", { name: "Biens, lots et titres fonciers" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Masquer menu" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Menu principal" })).toBeNull();
    cleanup();
    dessiner(700);
    const etroite = screen.getByRole("navigation", { name: "Navigation principale" });
    expect(within(etroite).getByRole("button", { name: "Biens" }).getAttribute("title")).toBe(
      "Biens, lots et titres fonciers",
    );
    expect(screen.getByRole("button", { name: "Menu principal" })).toBeTruthy();
  });

  it("la barre inférieure disparaît hors de la liste du module", () => {
    dessiner(390, {}, { ecran: "module", sousVue: "formulaire" });
    expect(screen.queryByRole("navigation", { name: "Navigation mobile" })).toBeNull();
  });

  it("barre contextuelle des écrans secondaires sur téléphone", async () => {
    const r = dessiner(390, {}, { ecran: "journal" });
    expect(screen.getByText("Journal d'audit SHA-256")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Retour" }));
    await userEvent.click(screen.getByRole("button", { name: "Accueil" }));
    expect(r.onRetour).toHaveBeenCalledOnce();
    expect(r.onNaviguer).toHaveBeenCalledWith({ type: "ecran", ecran: "accueil", reinitialiser: true });
  });
});

describe("entrées réservées", () => {
  it.each([
    ["proprietaire", true, true],
    ["gestionnaire", false, true],
    ["lecteur", false, false],
  ])("rôle %s", (role, parametres, audit) => {
    dessiner(700, { compte: compte(role) }, { tiroirOuvert: true });
    const tiroir = screen.getByRole("navigation", { name: "Menu principal" });
    const laterale = screen.getByRole("navigation", { name: "Navigation principale" });
    expect(within(tiroir).queryByRole("button", { name: "Paramètres" }) !== null).toBe(parametres);
    expect(screen.queryByRole("banner")?.querySelector('[aria-label="Paramètres"]') != null).toBe(parametres);
    expect(within(tiroir).queryByRole("button", { name: "Journal SHA-256" }) !== null).toBe(audit);
    expect(within(laterale).queryByRole("button", { name: "Audit" }) !== null).toBe(audit);
    // Screens not in this build have no entries at all.
    expect(within(tiroir).queryByRole("button", { name: /Équipe|Formation|Aide|À propos/ })).toBeNull();
  });

  it.each([
    ["proprietaire", true],
    ["gestionnaire", true],
    ["operateur", false],
    ["lecteur", false],
  ])("« Rentabilité par bien » pour le rôle %s : %s", async (role, offert) => {
    const ecrans = new Set<CleEcran>([...TOUS, "rentabilite"]);
    dessiner(1280, { compte: compte(role), ecransDisponibles: ecrans }, { tiroirOuvert: true });
    for (const nom of ["Menu principal", "Navigation principale"]) {
      const menu = screen.getByRole("navigation", { name: nom });
      const entree = within(menu).queryByRole("button", { name: "Rentabilité par bien" });
      expect(entree !== null).toBe(offert);
    }
    cleanup();
    const r = dessiner(390, { compte: compte(role), ecransDisponibles: ecrans }, { menuPlusOuvert: true });
    const plus = screen.getByRole("navigation", { name: "Menu Plus" });
    const entree = within(plus).queryByRole("button", { name: "Rentabilité par bien" });
    expect(entree !== null).toBe(offert);
    if (entree) {
      await userEvent.click(entree);
      expect(r.onNaviguer).toHaveBeenCalledWith({
        type: "ecran",
        ecran: "rentabilite",
        reinitialiser: false,
      });
    }
  });

  it("le mode collaborateur retire les écrans réservés et change le verrou", () => {
    dessiner(390, { modeCollaborateur: true }, { menuPlusOuvert: true });
    const plus = screen.getByRole("navigation", { name: "Menu Plus" });
    expect(within(plus).queryByRole("button", { name: "Paramètres" })).toBeNull();
    expect(within(plus).getByRole("button", { name: "Déconnexion Wi-Fi" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Déconnecter la session Wi-Fi" }).getAttribute("title")).toBe(
      "Déconnexion (proprio)",
    );
  });
});

describe("menus et dialogue", () => {
  it("le menu Plus propose les modules 4 à 6 et marque le module actif", () => {
    dessiner(390, {}, { menuPlusOuvert: true, ecran: "module", moduleId: "module5" });
    const plus = screen.getByRole("navigation", { name: "Menu Plus" });
    const modules = within(plus)
      .getAllByRole("button")
      .filter((b) => b.getAttribute("title"))
      .map((b) => b.textContent);
    expect(modules).toEqual([
      "Taxes, impôts fonciers et assurances",
      "Trésorerie et rentabilité immobilière",
      "Locataires et baux",
    ]);
    expect(
      within(plus)
        .getByRole("button", { name: "Trésorerie et rentabilité immobilière" })
        .getAttribute("aria-current"),
    ).toBe("page");
  });

  it("Échap ou une pression hors du menu le ferment", async () => {
    const r = dessiner(390, {}, { menuPlusOuvert: true });
    await userEvent.keyboard("{Escape}");
    await userEvent.click(document.querySelector(".voile-menu") as HTMLElement);
    expect(r.onFermerMenus).toHaveBeenCalledTimes(2);
  });

  it("verrou de l'en-tête avec son infobulle", async () => {
    const r = dessiner(1200);
    const verrou = screen.getByRole("button", { name: "Verrouiller la session" });
    expect(verrou.getAttribute("title")).toBe("Verrouiller (proprio)");
    await userEvent.click(verrou);
    expect(r.onVerrouiller).toHaveBeenCalledOnce();
  });

  it("dialogue des modifications non enregistrées : deux réponses, Échap continue la saisie", async () => {
    const r = dessiner(
      1200,
      {},
      { ecran: "module", formulaireSale: true, enAttente: { type: "module", moduleId: "module3" } },
    );
    const dialogue = screen.getByRole("dialog", { name: "Modifications non enregistrées" });
    expect(dialogue.getAttribute("aria-modal")).toBe("true");
    expect(dialogue.contains(document.activeElement)).toBe(true);
    await userEvent.keyboard("{Escape}");
    expect(r.onContinuerSaisie).toHaveBeenCalledOnce();
    await userEvent.click(within(dialogue).getByRole("button", { name: "Quitter sans enregistrer" }));
    expect(r.onQuitterSansEnregistrer).toHaveBeenCalledOnce();
  });

  it("bannière du mode formation", async () => {
    const r = dessiner(1200, { modeFormation: true });
    expect(screen.getByText("Mode formation — Données fictives isolées")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Revenir au mode opérationnel" }));
    expect(r.onQuitterFormation).toHaveBeenCalledOnce();
  });
});

describe("titre des écrans secondaires", () => {
  const SECONDAIRES: [CleEcran, string][] = [
    ["equipe", "Équipe & Wi-Fi local"],
    ["journal", "Journal d'audit SHA-256"],
    ["parametres", "Paramètres"],
    ["formation", "Formation hors ligne"],
    ["aide", "Aide interactive"],
    ["apropos", "À propos"],
    ["rentabilite", "Rentabilité par bien"],
  ];
  it.each(SECONDAIRES.flatMap(([ecran, titre]) => [390, 800, 1366].map((l) => [ecran, titre, l] as const)))(
    "%s : « %s » à %i px, titre principal unique",
    (ecran, titre, largeur) => {
      dessiner(largeur, {}, { ecran });
      const titres = screen.getAllByRole("heading", { level: 1 });
      expect(titres.map((t) => t.textContent)).toEqual([titre]);
    },
  );

  it("le tableau de bord et les modules gardent leur propre titre", () => {
    dessiner(1366, {}, { ecran: "module", moduleId: "module2" });
    expect(screen.queryAllByRole("heading", { level: 1 })).toEqual([]);
  });
});
