import { describe, expect, it, vi } from "vitest";
import { permissionsDuRole } from "../comptes/roles";
import type { CleEcran } from "./ecrans";
import {
  continuerSaisie,
  decisionRetour,
  depiler,
  etatInitial,
  naviguer,
  quitterSansEnregistrer,
  type ContexteRetour,
  type Demande,
  type Droits,
  type EtatNavigation,
} from "./navigation";

const PROPRIETAIRE: Droits = { permissions: permissionsDuRole("proprietaire"), modeCollaborateur: false };

const versModule = (moduleId: string): Demande => ({ type: "module", moduleId });
const versEcran = (ecran: CleEcran, reinitialiser = false): Demande => ({
  type: "ecran",
  ecran,
  reinitialiser,
});

function parcourir(demandes: Demande[], droits = PROPRIETAIRE): EtatNavigation {
  return demandes.reduce((e, d) => naviguer(e, d, droits), etatInitial("module1"));
}

const ou = (e: EtatNavigation) => (e.ecran === "module" ? `module:${e.moduleId}` : e.ecran);

describe("pile de retour", () => {
  it("revient par module 3, module 2 puis l'accueil, et s'arrête à la racine", () => {
    let e = parcourir([versModule("module2"), versModule("module3"), versEcran("aide")]);
    const vus: string[] = [];
    for (let i = 0; i < 3; i++) {
      e = depiler(e);
      vus.push(ou(e));
    }
    expect(vus).toEqual(["module:module3", "module:module2", "accueil"]);
    expect(depiler(e)).toBe(e);
  });

  it("ne grandit pas quand on choisit le module déjà affiché", () => {
    const e = parcourir([versModule("module2"), versModule("module2"), versModule("module2")]);
    expect(e.pile).toEqual([{ ecran: "accueil" }]);
  });

  it("garde les 40 dernières positions après 45 navigations", () => {
    const demandes = Array.from({ length: 45 }, (_, i) => versModule(`module${(i % 5) + 1}`));
    const e = parcourir(demandes);
    expect(e.pile).toHaveLength(40);
    // Positions 0..44 were pushed (the dashboard first, then modules 1..5 in turn); the 5 oldest are gone.
    expect(e.pile[0]).toEqual({ ecran: "module", moduleId: "module5" });
    expect(e.pile[39]).toEqual({ ecran: "module", moduleId: "module4" });
  });

  it("ramène à l'accueil depuis un écran secondaire quand la pile est vide", () => {
    const e = depiler({ ...etatInitial("module1"), ecran: "aide" });
    expect(e.ecran).toBe("accueil");
    expect(e.pile).toEqual([]);
  });

  it.each([
    ["par l'accueil", versEcran("accueil")],
    ["par une remise à zéro", versEcran("parametres", true)],
  ])("se vide %s", (_, demande) => {
    const e = parcourir([versModule("module2"), versModule("module3"), demande]);
    expect(e.pile).toEqual([]);
  });

  it("ferme les menus et remet la sous-vue en liste", () => {
    const depart: EtatNavigation = { ...etatInitial("module1"), tiroirOuvert: true, sousVue: "fiche" };
    const e = naviguer(depart, versModule("module4"), PROPRIETAIRE);
    expect(e).toMatchObject({ ecran: "module", moduleId: "module4", tiroirOuvert: false, sousVue: "liste" });
  });
});

describe("garde des saisies non enregistrées", () => {
  const sale = (): EtatNavigation => ({
    ...parcourir([versModule("module2")]),
    formulaireSale: true,
    sousVue: "formulaire",
    menuPlusOuvert: true,
  });

  it("retient la navigation, ferme les menus et ne change pas d'écran", () => {
    const e = naviguer(sale(), versModule("module3"), PROPRIETAIRE);
    expect(e).toMatchObject({
      ecran: "module",
      moduleId: "module2",
      sousVue: "formulaire",
      menuPlusOuvert: false,
      enAttente: versModule("module3"),
    });
  });

  it("« Continuer la saisie » laisse le formulaire tel quel", () => {
    const e = continuerSaisie(naviguer(sale(), versModule("module3"), PROPRIETAIRE));
    expect(e).toMatchObject({ ecran: "module", moduleId: "module2", formulaireSale: true, enAttente: null });
  });

  it("« Quitter sans enregistrer » ouvre le module choisi", () => {
    const e = quitterSansEnregistrer(naviguer(sale(), versModule("module3"), PROPRIETAIRE));
    expect(e).toMatchObject({ ecran: "module", moduleId: "module3", formulaireSale: false, enAttente: null });
    expect(e.pile.at(-1)).toEqual({ ecran: "module", moduleId: "module2" });
  });

  it("des paramètres non enregistrés retiennent la navigation et le retour", () => {
    const sale = { ...etatInitial("module1"), ecran: "parametres" as const, formulaireSale: true };
    const vers = naviguer(sale, versModule("module3"), PROPRIETAIRE);
    expect([vers.ecran, vers.enAttente]).toEqual(["parametres", versModule("module3")]);
    const retour = decisionRetour(sale, { calendrierOuvert: false, retourInterne: () => false });
    expect(retour.type === "etat" && retour.etat.enAttente).toEqual({ type: "retour" });
    if (retour.type !== "etat") return;
    // "Quitter sans enregistrer" then goes back as Back would have.
    expect(quitterSansEnregistrer(retour.etat)).toMatchObject({
      ecran: "accueil",
      enAttente: null,
      formulaireSale: false,
    });
  });

  it("ne retient rien hors des écrans de saisie", () => {
    const e = naviguer(
      { ...etatInitial("module1"), formulaireSale: true },
      versModule("module3"),
      PROPRIETAIRE,
    );
    expect(e.ecran).toBe("module");
  });
});

describe("écrans réservés", () => {
  it.each([
    ["lecteur", false, { equipe: false, journal: false, parametres: false, rentabilite: false }],
    ["operateur", false, { equipe: false, journal: false, parametres: false, rentabilite: false }],
    ["gestionnaire", false, { equipe: false, journal: true, parametres: false, rentabilite: true }],
    ["gestionnaire", true, { equipe: false, journal: false, parametres: false, rentabilite: true }],
    ["proprietaire", false, { equipe: true, journal: true, parametres: true, rentabilite: true }],
    ["proprietaire", true, { equipe: false, journal: false, parametres: false, rentabilite: true }],
    ["inconnu", false, { equipe: false, journal: false, parametres: false, rentabilite: false }],
  ] as const)("rôle %s (collaborateur : %s)", (role, modeCollaborateur, attendu) => {
    const droits = { permissions: permissionsDuRole(role), modeCollaborateur, role };
    for (const ecran of ["equipe", "journal", "parametres", "rentabilite"] as const) {
      const depart = parcourir([versModule("module2")], droits);
      const e = naviguer(depart, versEcran(ecran), droits);
      if (attendu[ecran]) expect(e.ecran).toBe(ecran);
      else expect(e).toBe(depart);
    }
  });

  it("un écran interdit n'ouvre pas le dialogue de la garde", () => {
    const droits = { permissions: permissionsDuRole("lecteur"), modeCollaborateur: false };
    const depart = { ...parcourir([versModule("module2")], droits), formulaireSale: true };
    expect(naviguer(depart, versEcran("parametres"), droits).enAttente).toBeNull();
  });
});

describe("étapes du retour", () => {
  const base = (): EtatNavigation => parcourir([versModule("module2"), versEcran("parametres")]);
  const consomme = () => true;
  const refuse = () => false;

  it.each<[string, Partial<EtatNavigation>, Partial<ContexteRetour>, string]>([
    [
      "calendrier ouvert d'abord",
      { enAttente: versModule("module3"), tiroirOuvert: true },
      { calendrierOuvert: true },
      "calendrier",
    ],
    [
      "navigation retenue abandonnée",
      { enAttente: versModule("module3"), tiroirOuvert: true },
      { retourInterne: consomme },
      "etat:enAttente=null",
    ],
    [
      "dialogue de sauvegarde des paramètres avant les menus",
      { tiroirOuvert: true },
      { retourInterne: consomme },
      "interne",
    ],
    [
      "conflits en attente abandonnés avant les menus et le module",
      { ecran: "module", tiroirOuvert: true },
      { retourInterne: consomme, conflitsEnAttente: true },
      "conflits",
    ],
    [
      "navigation retenue abandonnée avant les conflits",
      { enAttente: versModule("module3") },
      { conflitsEnAttente: true },
      "etat:enAttente=null",
    ],
    [
      "menus fermés quand les paramètres n'ont rien à fermer",
      { tiroirOuvert: true },
      { retourInterne: refuse },
      "etat:menus fermés",
    ],
    [
      "sur l'écran de module, les menus passent avant le retour interne",
      { ecran: "module", menuPlusOuvert: true },
      { retourInterne: consomme },
      "etat:menus fermés",
    ],
    ["retour interne du module", { ecran: "module" }, { retourInterne: consomme }, "interne"],
    ["sinon la pile", { ecran: "module" }, { retourInterne: refuse }, "etat:module:module2"],
    ["rien à la racine", { ecran: "accueil", pile: [] }, {}, "rien"],
  ])("%s", (_, modif, ctx, attendu) => {
    const etat = { ...base(), ...modif };
    const r = decisionRetour(etat, { calendrierOuvert: false, retourInterne: null, ...ctx });
    let vu: string = r.type;
    if (r.type === "etat") {
      if (etat.enAttente && !r.etat.enAttente) vu = "etat:enAttente=null";
      else if ((etat.tiroirOuvert || etat.menuPlusOuvert) && !r.etat.tiroirOuvert && !r.etat.menuPlusOuvert)
        vu = "etat:menus fermés";
      else vu = `etat:${ou(r.etat)}`;
    }
    expect(vu).toBe(attendu);
  });

  it("le retour interne d'un autre écran n'est pas appelé", () => {
    const appele = vi.fn(() => true);
    const r = decisionRetour(
      { ...base(), ecran: "journal" },
      { calendrierOuvert: false, retourInterne: appele },
    );
    expect(appele).not.toHaveBeenCalled();
    expect(r.type).toBe("etat");
  });
});
