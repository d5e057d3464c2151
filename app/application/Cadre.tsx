// The working frame around every screen: header, modules drawer, sidebar, contextual bar, Plus menu,
// phone bottom bar, banners and the unsaved-input dialog.
import { useEffect, type ReactNode } from "react";
import { permissionsDuRole } from "../comptes/roles";
import type { Compte } from "../comptes/compte";
import type { DefinitionModule } from "../core";
import { CARTE_ECRANS, REGISTRE_ECRANS, type CleEcran, type EntreeRegistre } from "./ecrans";
import { MarqueEnTete } from "./EnTeteNu";
import { ecranAutorise, type Demande, type EtatNavigation } from "./navigation";
import type { Theme } from "../ui/theme";
import { Dialogue, Icone } from "../ui";

export interface ProprietesCadre {
  compte: Compte;
  modules: readonly DefinitionModule[];
  nav: EtatNavigation;
  /** Screens that exist in this build; the others have no menu entries. */
  ecransDisponibles: ReadonlySet<CleEcran>;
  modeCollaborateur: boolean;
  modeFormation: boolean;
  theme: Theme;
  largeur: number;
  telephone: boolean;
  barreLateraleRepliee: boolean;
  onNaviguer: (demande: Demande) => void;
  onRetour: () => void;
  onBasculerTiroir: () => void;
  onBasculerMenuPlus: () => void;
  onBasculerBarreLaterale: () => void;
  onBasculerTheme: () => void;
  onFermerMenus: () => void;
  onVerrouiller: () => void;
  onQuitterFormation: () => void;
  onContinuerSaisie: () => void;
  onQuitterSansEnregistrer: () => void;
  /** Collaborator mode: the status banner above everything. */
  banniere?: ReactNode;
  /** The current screen. */
  children: ReactNode;
}

interface EntreeMenu {
  cle: string;
  libelle: string;
  icone: string;
  demande: Demande;
  actif: boolean;
  titre?: string;
}

export function Cadre(p: ProprietesCadre) {
  const { nav, largeur, compte, modules } = p;
  const droits = {
    permissions: permissionsDuRole(compte.role),
    modeCollaborateur: p.modeCollaborateur,
    role: compte.role,
  };
  const offert = (ecran: CleEcran) => p.ecransDisponibles.has(ecran) && ecranAutorise(ecran, droits);
  const etroit = largeur < 640;
  const bureau = largeur >= 1024;
  const carte = CARTE_ECRANS[nav.ecran];

  const menuOuvert = nav.tiroirOuvert || nav.menuPlusOuvert;
  const fermerMenus = p.onFermerMenus;
  useEffect(() => {
    if (!menuOuvert) return;
    const surTouche = (e: KeyboardEvent) => {
      if (e.key === "Escape") fermerMenus();
    };
    window.addEventListener("keydown", surTouche);
    return () => window.removeEventListener("keydown", surTouche);
  }, [menuOuvert, fermerMenus]);

  const versEcran = (ecran: CleEcran, reinitialiser = false): Demande => ({
    type: "ecran",
    ecran,
    reinitialiser,
  });
  const moduleActif = (id: string) => nav.ecran === "module" && nav.moduleId === id;
  const entreeModule = (m: DefinitionModule, libelle: string): EntreeMenu => ({
    cle: m.id,
    libelle,
    icone: m.icone,
    demande: { type: "module", moduleId: m.id },
    actif: moduleActif(m.id),
    titre: m.nom,
  });
  // Entries of one menu for one group of the registry, in registry order; a screen without a label for
  // that menu, or not offered to this account, has none.
  const entrees = (menu: keyof EntreeRegistre["menus"], groupe: EntreeRegistre["groupe"]): EntreeMenu[] =>
    REGISTRE_ECRANS.filter((e) => e.groupe === groupe && e.menus[menu] !== undefined && offert(e.cle)).map(
      (e) => {
        const m = e.menus[menu] ?? "";
        return {
          cle: e.cle,
          libelle: typeof m === "string" ? m : m.libelle,
          icone: typeof m === "string" ? (e.icone ?? "") : m.icone,
          demande: versEcran(e.cle, e.reinitialiser ?? false),
          actif: nav.ecran === e.cle,
        };
      },
    );
  const outilsTiroir = entrees("tiroir", "outils");

  const libelleTheme = p.theme === "clair" ? "Mode sombre" : "Mode clair";
  const verrouNom = p.modeCollaborateur ? "Déconnecter la session Wi-Fi" : "Verrouiller la session";
  const verrouTitre = `${p.modeCollaborateur ? "Déconnexion" : "Verrouiller"} (${compte.identifiant})`;

  const lien = (e: EntreeMenu, court = false) => (
    <button
      key={e.cle}
      type="button"
      className={e.actif ? "entree-menu actif" : "entree-menu"}
      aria-current={e.actif ? "page" : undefined}
      title={e.titre}
      onClick={() => p.onNaviguer(e.demande)}
    >
      <Icone nom={e.icone} />
      <span className={court ? "entree-libelle-court" : "entree-libelle"}>{e.libelle}</span>
    </button>
  );

  const entreeTheme = (
    <button type="button" className="entree-menu" onClick={p.onBasculerTheme}>
      <Icone nom={p.theme === "clair" ? "mode-sombre" : "mode-clair"} />
      <span className="entree-libelle">{libelleTheme}</span>
    </button>
  );

  const entreeVerrou = (libelle: string) => (
    <button type="button" className="entree-menu entree-destructive" onClick={p.onVerrouiller}>
      <Icone nom="cadenas" />
      <span className="entree-libelle">{p.modeCollaborateur ? "Déconnexion Wi-Fi" : libelle}</span>
    </button>
  );

  const barreInferieureVisible =
    etroit && carte.afficherBarreInferieure && !(nav.ecran === "module" && nav.sousVue !== "liste");
  const classes = [
    "cadre",
    etroit ? "cadre-etroit" : "",
    bureau ? "cadre-bureau" : "",
    barreInferieureVisible ? "avec-barre-inferieure" : "",
  ]
    .filter(Boolean)
    .join(" ");

  return (
    <div className={classes}>
      {p.banniere}
      {p.modeFormation ? (
        <div className="banniere-formation" role="status">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" className="btn btn-secondaire" onClick={p.onQuitterFormation}>
            Revenir au mode opérationnel
          </button>
        </div>
      ) : null}

      <header className="entete">
        {largeur >= 640 && !bureau && nav.ecran !== "accueil" ? (
          <button
            type="button"
            className="btn btn-discret btn-icone"
            aria-label="Retour"
            onClick={p.onRetour}
          >
            <Icone nom="chevron-gauche" />
          </button>
        ) : null}
        {!bureau ? (
          <button
            type="button"
            className="btn btn-discret"
            aria-label="Menu principal"
            aria-expanded={nav.tiroirOuvert}
            onClick={p.onBasculerTiroir}
          >
            <Icone nom="menu" />
            {!etroit ? <span>Modules</span> : null}
          </button>
        ) : (
          <button
            type="button"
            className="btn btn-discret"
            aria-expanded={!p.barreLateraleRepliee}
            onClick={p.onBasculerBarreLaterale}
          >
            <Icone nom="menu" />
            <span>{p.barreLateraleRepliee ? "Afficher menu" : "Masquer menu"}</span>
          </button>
        )}
        <MarqueEnTete largeur={largeur} telephone={p.telephone} declencheur={`${nav.ecran}|${compte.id}`} />
        <span className="entete-droite">
          {!etroit ? (
            <button
              type="button"
              className="btn btn-discret btn-icone"
              aria-label="Changer de thème"
              title="Changer de thème"
              onClick={p.onBasculerTheme}
            >
              <Icone nom={p.theme === "clair" ? "mode-sombre" : "mode-clair"} />
            </button>
          ) : null}
          {!etroit && offert("parametres") ? (
            <button
              type="button"
              className="btn btn-discret btn-icone"
              aria-label="Paramètres"
              title="Paramètres"
              onClick={() => p.onNaviguer(versEcran("parametres"))}
            >
              <Icone nom="parametres" />
            </button>
          ) : null}
          <button
            type="button"
            className="btn btn-discret btn-icone"
            aria-label={verrouNom}
            title={verrouTitre}
            onClick={p.onVerrouiller}
          >
            <Icone nom="cadenas" />
          </button>
        </span>
      </header>

      {nav.tiroirOuvert || nav.menuPlusOuvert ? (
        // A press outside an open menu closes it, as Escape does.
        <div className="voile-menu" aria-hidden="true" onClick={p.onFermerMenus} />
      ) : null}

      {nav.tiroirOuvert ? (
        <nav className="tiroir-modules" aria-label="Menu principal">
          <h2 className="menu-section">Navigation</h2>
          {entrees("tiroir", "racine").map((e) => lien(e))}
          <h2 className="menu-section">Modules métier</h2>
          {modules.map((m) => lien(entreeModule(m, m.nom)))}
          {entrees("tiroir", "metier").map((e) => lien(e))}
          {outilsTiroir.length > 0 ? (
            <>
              <h2 className="menu-section">Administration & Outils</h2>
              {outilsTiroir.map((e) => lien(e))}
            </>
          ) : null}
          <h2 className="menu-section">Session & Affichage</h2>
          {entreeTheme}
          {entreeVerrou("Verrouiller la session")}
        </nav>
      ) : null}

      <div className="cadre-corps">
        {!etroit && !(bureau && p.barreLateraleRepliee) ? (
          <nav
            className={bureau ? "barre-laterale large" : "barre-laterale"}
            aria-label="Navigation principale"
          >
            {entrees("laterale", "racine").map((e) => lien(e, !bureau))}
            {modules.map((m) => lien(entreeModule(m, bureau ? m.nom : (m.nomCourt ?? m.nom)), !bureau))}
            {entrees("laterale", "metier").map((e) => lien(e, !bureau))}
            {entrees("laterale", "outils").map((e) => lien(e, !bureau))}
          </nav>
        ) : null}

        <main className="zone-principale">
          {etroit && carte.afficherBarreContextuelle ? (
            <div className="barre-contextuelle">
              <button type="button" className="btn btn-discret" onClick={p.onRetour}>
                <Icone nom="chevron-gauche" />
                Retour
              </button>
              <h1 className="barre-contextuelle-titre">{carte.titreDefaut}</h1>
              {carte.afficherBoutonAccueil ? (
                <button
                  type="button"
                  className="btn btn-discret"
                  onClick={() => p.onNaviguer(versEcran("accueil", true))}
                >
                  Accueil
                </button>
              ) : (
                <span className="barre-contextuelle-vide" aria-hidden="true" />
              )}
            </div>
          ) : carte.estSecondaire ? (
            // Wider than a phone there is no contextual bar: the screen's title heads the page itself.
            <h1 className="titre-ecran">{carte.titreDefaut}</h1>
          ) : null}
          <div className="zone-ecran">{p.children}</div>
        </main>
      </div>

      {nav.enAttente ? (
        <Dialogue
          titre="Modifications non enregistrées"
          onFermer={p.onContinuerSaisie}
          actions={
            <>
              <button type="button" className="btn btn-secondaire" onClick={p.onContinuerSaisie}>
                Continuer la saisie
              </button>
              <button type="button" className="btn btn-destructif" onClick={p.onQuitterSansEnregistrer}>
                Quitter sans enregistrer
              </button>
            </>
          }
        >
          <p>
            Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce
            formulaire ou quitter sans enregistrer ?
          </p>
        </Dialogue>
      ) : null}

      {nav.menuPlusOuvert ? (
        <nav className="menu-plus" aria-label="Menu Plus">
          <h2 className="menu-section">Autres modules</h2>
          {modules.slice(3).map((m) => lien(entreeModule(m, m.nom)))}
          {entrees("plus", "metier").map((e) => lien(e))}
          <h2 className="menu-section">Administration & Outils</h2>
          {entrees("plus", "racine").map((e) => lien(e))}
          {entrees("plus", "outils").map((e) => lien(e))}
          <h2 className="menu-section">Affichage & Session</h2>
          {entreeTheme}
          {entreeVerrou("Verrouiller")}
        </nav>
      ) : null}

      {barreInferieureVisible ? (
        <nav className="barre-inferieure" aria-label="Navigation mobile">
          {modules.slice(0, 3).map((m) => (
            <button
              key={m.id}
              type="button"
              className={moduleActif(m.id) ? "entree-barre actif" : "entree-barre"}
              aria-current={moduleActif(m.id) ? "page" : undefined}
              onClick={() => p.onNaviguer({ type: "module", moduleId: m.id })}
            >
              <Icone nom={m.icone} />
              <span>{m.nomCourt ?? m.nom}</span>
            </button>
          ))}
          <button
            type="button"
            className={p.nav.menuPlusOuvert ? "entree-barre actif" : "entree-barre"}
            aria-expanded={p.nav.menuPlusOuvert}
            onClick={p.onBasculerMenuPlus}
          >
            <Icone nom="bouton-plus" />
            <span>Plus</span>
          </button>
        </nav>
      ) : null}
    </div>
  );
}
