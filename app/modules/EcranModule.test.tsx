// @vitest-environment jsdom
import { createRef, type MutableRefObject } from "react";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { fermerBase, genererExemples, lireFiches, lireJournal, moduleParId, NOM_BASE } from "../core";
import type { StructureHebergee } from "../ui/contrats";
import {
  EcranModuleAutonome as EcranModule,
  type ProprietesModuleAutonome as ProprietesModule,
} from "./EcranModuleAutonome";
import { appliquerMutation } from "../team/echange";
import { enregistrerExtensionModule, type ContexteModule } from "./extensions";
import { oublierMemoiresVue } from "./memoireVue";

const structure: StructureHebergee = { nomOrganisme: "Mon Entreprise", paysCode: "CG", devise: "FCFA" };

function proprietes(modifs: Partial<ProprietesModule> = {}): ProprietesModule {
  return {
    config: moduleParId("module1"),
    utilisateur: "proprio",
    role: "proprietaire",
    devise: "FCFA",
    structure,
    modeFormation: false,
    onDonneesModifiees: vi.fn(),
    onDirtyChange: vi.fn(),
    onVueChange: vi.fn(),
    onEntrainerFormulaire: vi.fn(),
    refRetour: createRef() as MutableRefObject<(() => boolean) | null>,
    ...modifs,
  };
}

const formulaire = () => screen.getByRole("form");
const compte = () => document.querySelector(".entete-module p")?.textContent;
const champ = (libelle: string) =>
  within(formulaire()).getByLabelText(libelle, {
    exact: true,
  }) as HTMLInputElement;

async function remplirBien(nom: string) {
  await userEvent.type(champ("Nom du bien *"), nom);
  await userEvent.type(champ("Quartier / Ville *"), "Poto-Poto");
  await userEvent.type(champ("Unités / Lots *"), "2");
  await userEvent.type(champ("Valeur unitaire (FCFA) *"), "1000");
  await userEvent.type(champ("Loyer cible (FCFA) *"), "50");
}

beforeEach(() => {
  localStorage.clear();
  oublierMemoiresVue();
});
let retirer: (() => void)[] = [];
afterEach(async () => {
  retirer.forEach((f) => f());
  retirer = [];
  cleanup();
  await fermerBase();
  await new Promise<void>((ok) => {
    const r = indexedDB.deleteDatabase(NOM_BASE);
    r.onsuccess = r.onerror = r.onblocked = () => ok();
  });
});

describe("écran de module", { timeout: 20_000 }, () => {
  it("en mode formation, enregistre à part, sans journal, et ne liste que les fiches de formation", async () => {
    const p = proprietes({ modeFormation: true });
    const { rerender } = render(<EcranModule {...p} />);
    await screen.findByText("Aucun élément enregistré dans Biens, lots et titres fonciers.");
    await userEvent.click(screen.getByRole("button", { name: "Ajouter Bien immobilier" }));
    expect(screen.queryByRole("button", { name: "S'entraîner sur ce formulaire" })).toBeNull();
    await remplirBien("Villa d'essai");
    await userEvent.click(within(formulaire()).getByRole("button", { name: "Enregistrer" }));
    await screen.findByText("Enregistrement créé avec succès.");
    // The message comes as soon as the record is stored; the list is read again just after.
    await waitFor(() => expect(compte()).toBe("1 élément"));

    const [stockee] = await lireFiches("biens_immobiliers");
    expect(stockee).toMatchObject({
      designation_bien: "Villa d'essai",
      est_formation: true,
      valeur_stock: 2000,
    });
    expect((await lireJournal()).filter((e) => e.action === "CREATION")).toEqual([]);
    expect(p.onDonneesModifiees).toHaveBeenCalled();

    rerender(<EcranModule {...p} modeFormation={false} />);
    await screen.findByText("Aucun élément enregistré dans Biens, lots et titres fonciers.");
  });

  it("la création rapide refuse aussi un code de bien déjà pris", async () => {
    await genererExemples("proprio");
    render(<EcranModule {...proprietes({ config: moduleParId("module2") })} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    await userEvent.click(screen.getByRole("button", { name: "Ajouter Quittance loyer" }));
    await userEvent.click(screen.getByRole("button", { name: "Créer rapidement : Bien immobilier" }));
    const rapide = screen.getByRole("dialog", { name: "Création rapide : Bien immobilier" });
    const saisir = async (libelle: string, texte: string) => {
      const el = within(rapide).getByLabelText(libelle) as HTMLInputElement;
      await userEvent.clear(el);
      await userEvent.type(el, texte);
    };
    await saisir("Code bien *", "KLV-2026-002");
    await saisir("Nom du bien *", "Doublon");
    await saisir("Quartier / Ville *", "Bacongo");
    await saisir("Unités / Lots *", "1");
    await saisir("Valeur unitaire (FCFA) *", "1000");
    await saisir("Loyer cible (FCFA) *", "100");
    await userEvent.click(within(rapide).getByRole("button", { name: "Créer et sélectionner" }));
    await within(rapide).findByText("Le code KLV-2026-002 existe déjà dans ce module.");
    expect(await lireFiches("biens_immobiliers")).toHaveLength(3);
  });

  it("« Abandonner » jette le brouillon ; un formulaire intact n'en laisse pas", async () => {
    render(<EcranModule {...proprietes()} />);
    const ajouter = () => screen.getByRole("button", { name: "Ajouter Bien immobilier" });
    await screen.findByRole("button", { name: "Ajouter Bien immobilier" });
    await userEvent.click(ajouter());
    await userEvent.click(within(formulaire()).getByRole("button", { name: "Annuler" }));
    expect(localStorage.getItem("vantro-draft-module1-op")).toBeNull();

    await userEvent.click(ajouter());
    const code = champ("Code bien *").value;
    await userEvent.type(champ("Nom du bien *"), "Studio");
    await userEvent.click(within(formulaire()).getByRole("button", { name: "Annuler" }));
    const dialogue = screen.getByRole("dialog", { name: "Modifications non enregistrées" });
    await userEvent.click(within(dialogue).getByRole("button", { name: "Abandonner" }));
    expect(localStorage.getItem("vantro-draft-module1-op")).toBeNull();

    await new Promise((ok) => setTimeout(ok, 5)); // a new code differs once the clock has moved
    await userEvent.click(screen.getByRole("button", { name: "Ajouter Bien immobilier" }));
    expect(champ("Nom du bien *").value).toBe("");
    const nouveau = champ("Code bien *").value;
    expect(nouveau).not.toBe(code);
    await remplirBien("Studio meublé");
    await userEvent.click(within(formulaire()).getByRole("button", { name: "Enregistrer" }));
    await screen.findByText("Enregistrement créé avec succès.");
    expect(localStorage.getItem("vantro-draft-module1-op")).toBeNull();
    expect((await lireFiches("biens_immobiliers"))[0]).toMatchObject({
      code_bien: nouveau,
      est_formation: false,
    });
  });

  it("le retour de l'application ferme d'abord ce que l'écran a ouvert", async () => {
    const p = proprietes();
    render(<EcranModule {...p} />);
    await userEvent.click(await screen.findByRole("button", { name: "Ajouter Bien immobilier" }));
    await userEvent.type(champ("Nom du bien *"), "x");
    expect(p.onDirtyChange).toHaveBeenLastCalledWith(true);
    expect(p.onVueChange).toHaveBeenLastCalledWith("formulaire");

    const retour = () => p.refRetour.current?.();
    expect(await waitFor(() => retour())).toBe(true);
    await screen.findByRole("dialog", { name: "Modifications non enregistrées" });
    expect(await waitFor(() => retour())).toBe(true);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(champ("Nom du bien *").value).toBe("x");
  });

  it("compte les exemples, calcule les indicateurs, supprime depuis la fiche", async () => {
    await genererExemples("proprio");
    const p = proprietes();
    render(<EcranModule {...p} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    expect(screen.getByText("118 000 000 FCFA")).toBeTruthy();
    await userEvent.click(screen.getAllByRole("button", { name: "Ouvrir" })[0]);
    expect(screen.getByRole("heading", { name: /^Fiche Bien immobilier — KLV-2026-00/ })).toBeTruthy();
    expect(screen.getByText("Version 1")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Supprimer" }));
    const dialogue = screen.getByRole("dialog", { name: "Confirmer la suppression" });
    await userEvent.click(within(dialogue).getByRole("button", { name: "Confirmer la suppression" }));
    await screen.findByText("1 élément(s) supprimé(s) définitivement.");
    expect(compte()).toBe("2 éléments (exemples)");
    // The view is reported from an effect, which may run just after the message is drawn.
    await waitFor(() => expect(p.onVueChange).toHaveBeenLastCalledWith("liste"));
  });

  it("la liste ouverte montre le changement d'un collaborateur appliqué par l'échange, sans repasser par le chargement", async () => {
    await genererExemples("proprio");
    render(<EcranModule {...proprietes()} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    const ouverte = screen.getByRole("table");

    const changement = {
      type: "upsert",
      table: "biens_immobiliers",
      utilisateur: "awa",
      record: { id: "bien-awa", code_bien: "B-AWA", designation_bien: "Studio Awa" },
    };
    expect(await appliquerMutation(changement)).toBe(true);
    let chargementVu = false;
    await waitFor(() => {
      chargementVu ||= screen.queryByText("Chargement des données locales...") !== null;
      expect(screen.getByText("Studio Awa")).toBeTruthy();
    });
    expect(chargementVu).toBe(false);
    expect(screen.getByRole("table")).toBe(ouverte);
    expect(compte()).toMatch(/^4 éléments/);
  });

  it("retrouve recherche, filtre et tri du module en y revenant ; le bouton d'entraînement passe la main", async () => {
    await genererExemples("proprio");
    const p = proprietes();
    const premier = render(<EcranModule {...p} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    await userEvent.type(
      screen.getByRole("searchbox", { name: "Rechercher dans Biens, lots et titres fonciers" }),
      "loue",
    );
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Filtrer par statut" }), "Loué");
    await userEvent.click(screen.getByRole("button", { name: /^Nom du bien/ }));
    premier.unmount();

    render(<EcranModule {...p} />);
    await waitFor(() => expect(compte()).toBe("2 éléments (exemples)"));
    expect((screen.getByRole("searchbox") as HTMLInputElement).value).toBe("loue");
    expect((screen.getByRole("combobox", { name: "Filtrer par statut" }) as HTMLSelectElement).value).toBe(
      "Loué",
    );
    expect(screen.getByRole("button", { name: "Nom du bien [A-Z]" })).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Ajouter Bien immobilier" }));
    await userEvent.click(screen.getByRole("button", { name: "S'entraîner sur ce formulaire" }));
    expect(p.onEntrainerFormulaire).toHaveBeenCalledWith("module1");
  });

  it("chez un collaborateur, lit sa copie et envoie les suppressions au poste principal", async () => {
    const fiches = [
      { id: "a", code_bien: "B-1", statut: "Loué", est_formation: false, modifie_le: "2026-01-02" },
      { id: "b", code_bien: "B-2", statut: "Vacant", est_formation: false, modifie_le: "2026-01-01" },
      { id: "f", code_bien: "B-F", statut: "Vacant", est_formation: true, modifie_le: "2026-01-03" },
    ];
    const envoyees: unknown[] = [];
    const onMutationExterne = vi.fn(async (m: unknown) => {
      envoyees.push(m);
      return envoyees.length === 1 ? { ok: true } : { ok: false, message: "Refusé par le maître." };
    });
    render(
      <EcranModule
        {...proprietes({
          role: "gestionnaire",
          tablesExternes: { biens_immobiliers: fiches },
          onMutationExterne,
        })}
      />,
    );
    await waitFor(() => expect(compte()).toBe("2 éléments"));
    await userEvent.click(screen.getByRole("checkbox", { name: "Tout sélectionner" }));
    await userEvent.click(screen.getByRole("button", { name: "Supprimer (2)" }));
    const dialogue = screen.getByRole("dialog", { name: "Confirmer la suppression" });
    expect(dialogue.textContent).toContain("2 élément(s) sélectionné(s)");
    await userEvent.click(within(dialogue).getByRole("button", { name: "Confirmer la suppression" }));
    await screen.findByText("Refusé par le maître.");
    expect(envoyees).toEqual([
      { type: "delete", table: "biens_immobiliers", id: "a" },
      { type: "delete", table: "biens_immobiliers", id: "b" },
    ]);
    expect(await lireFiches("biens_immobiliers")).toEqual([]);
  });

  it("refuse d'enregistrer une fiche dont le code existe déjà et place le focus sur ce champ", async () => {
    await genererExemples("proprio");
    render(<EcranModule {...proprietes()} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    await userEvent.click(screen.getByRole("button", { name: "Ajouter Bien immobilier" }));
    const [existant] = await lireFiches("biens_immobiliers");
    await userEvent.clear(champ("Code bien *"));
    await userEvent.type(champ("Code bien *"), String(existant.code_bien));
    await remplirBien("Villa en double");
    await userEvent.click(within(formulaire()).getByRole("button", { name: "Enregistrer" }));
    const message = `Le code ${String(existant.code_bien)} existe déjà dans ce module.`;
    await screen.findByText(message);
    const code = champ("Code bien *");
    expect(code.getAttribute("aria-invalid")).toBe("true");
    const decrit = (code.getAttribute("aria-describedby") ?? "").split(" ");
    expect(decrit.map((id) => document.getElementById(id)?.textContent)).toContain(message);
    expect(document.activeElement).toBe(code);
    expect(await lireFiches("biens_immobiliers")).toHaveLength(3);
  });

  it.each([
    // No phone field: no recipient, the user picks the contact in WhatsApp.
    ["module1", "*Mon Entreprise — Bien immobilier*", () => ""],
    // A rental goes to its own tenant's number, never to the application's contact number.
    [
      "module2",
      "*Mon Entreprise — Quittance loyer*",
      (texte: string) => (/- Téléphone : (.*)/.exec(texte)?.[1] ?? "?").replace(/\D/g, ""),
    ],
  ])("partage la fiche de %s par WhatsApp au bon destinataire", async (id, titre, numeroAttendu) => {
    await genererExemples("proprio");
    const ouvrir = vi.spyOn(window, "open").mockReturnValue(null);
    render(<EcranModule {...proprietes({ role: "lecteur", config: moduleParId(id) })} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples) · Lecture seule"));
    await userEvent.click(screen.getAllByRole("button", { name: "Ouvrir" })[0]);
    await userEvent.click(screen.getByRole("button", { name: "WhatsApp" }));
    await screen.findByText("WhatsApp ouvert avec le récapitulatif de la fiche.");
    const url = String(ouvrir.mock.calls[0]?.[0]);
    const texte = decodeURIComponent(url.split("?text=")[1]);
    expect(texte).toContain(titre);
    expect(url.split("?text=")[0]).toBe(`https://wa.me/${numeroAttendu(texte)}`);
    expect(url).not.toContain("242065000000");
    ouvrir.mockRestore();
  });

  it("un opérateur écrit mais ne supprime pas", async () => {
    await genererExemples("proprio");
    render(<EcranModule {...proprietes({ role: "operateur" })} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    await userEvent.click(screen.getByRole("checkbox", { name: "Tout sélectionner" }));
    expect(screen.queryByRole("button", { name: /^Supprimer/ })).toBeNull();
    expect(screen.getAllByRole("button", { name: "Modifier" })).toHaveLength(3);
  });
  const fichierCsv = (texte: string) => new File([texte], "biens.csv", { type: "text/csv" });
  const CSV_BIENS = "code_bien;designation_bien;unites_stock\nB-1;Villa;2\nB-2;Studio;1";

  it.each([
    ["en mode formation, deux fiches de formation sans journal", { modeFormation: true }, 2],
    ["chez un collaborateur, chaque ligne part au poste principal ; un refus n'est pas compté", {}, 1],
  ])("importe un CSV par le chemin d'enregistrement du formulaire : %s", async (_cas, modifs, attendues) => {
    const envoyees: { type: string; record?: Record<string, unknown> }[] = [];
    const collaborateur = !("modeFormation" in modifs);
    const p = proprietes({
      ...modifs,
      ...(collaborateur && {
        role: "operateur",
        tablesExternes: { biens_immobiliers: [] },
        onMutationExterne: vi.fn(async (m) => {
          envoyees.push(m);
          return envoyees.length === 1 ? { ok: true } : { ok: false, message: "Refusé." };
        }),
      }),
    });
    render(<EcranModule {...p} />);
    await userEvent.upload(await screen.findByLabelText("Fichier CSV à importer"), fichierCsv(CSV_BIENS));
    await screen.findByText(`${attendues} ligne(s) importée(s) depuis le fichier CSV.`);
    expect(p.onDonneesModifiees).toHaveBeenCalled();
    if (collaborateur) {
      expect(envoyees.map((m) => [m.type, m.record?.code_bien, m.record?.valeur_stock])).toEqual([
        ["upsert", "B-1", 0],
        ["upsert", "B-2", 0],
      ]);
      expect(await lireFiches("biens_immobiliers")).toEqual([]);
    } else {
      await waitFor(() => expect(compte()).toBe("2 éléments"));
      const stockees = await lireFiches("biens_immobiliers");
      expect(stockees.map((f) => [f.code_bien, f.est_formation, f.est_exemple])).toEqual(
        expect.arrayContaining([
          ["B-1", true, false],
          ["B-2", true, false],
        ]),
      );
      expect((await lireJournal()).filter((e) => e.action === "CREATION")).toEqual([]);
    }
  });

  it("un lecteur exporte la sélection visible, sans import ni suppression ; le retour ferme l'aperçu avant la fiche", async () => {
    await genererExemples("proprio");
    const p = proprietes({ role: "lecteur" });
    const { rerender } = render(<EcranModule {...p} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples) · Lecture seule"));
    expect(screen.queryByRole("button", { name: "Importer CSV" })).toBeNull();
    expect(screen.getByRole("button", { name: "CSV" })).toBeTruthy();
    // The alignment mode belongs to one opening of the screen: switching training mode ends it.
    await userEvent.click(screen.getByRole("button", { name: "Alignement" }));
    expect(screen.getByRole("toolbar")).toBeTruthy();
    rerender(<EcranModule {...p} modeFormation={true} />);
    rerender(<EcranModule {...p} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples) · Lecture seule"));
    expect(screen.queryByRole("toolbar")).toBeNull();

    await userEvent.click(screen.getByRole("checkbox", { name: "Sélectionner KLV-2026-001" }));
    const exporter = () =>
      screen.getByRole("button", { name: "Exporter PDF sélection" }) as HTMLButtonElement;
    expect(exporter().disabled).toBe(false);
    expect(screen.queryByRole("button", { name: /^Supprimer/ })).toBeNull();
    // Selected but filtered out: nothing of the selection is shown, so nothing to export.
    await userEvent.type(screen.getByRole("searchbox"), "KLV-2026-002");
    await waitFor(() => expect(compte()).toBe("1 élément (exemples) · Lecture seule"));
    expect(exporter().disabled).toBe(true);

    await userEvent.click(screen.getByRole("button", { name: "Ouvrir" }));
    await userEvent.click(screen.getByRole("button", { name: "Aperçu" }));
    await screen.findByRole("dialog", { name: "Visualiseur PDF A4 : Bien immobilier" });
    const retour = () => p.refRetour.current?.();
    expect(await waitFor(() => retour())).toBe(true);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByRole("heading", { name: /^Fiche Bien immobilier — KLV-2026-002/ })).toBeTruthy();
    expect(await waitFor(() => retour())).toBe(true);
    await waitFor(() => expect(p.onVueChange).toHaveBeenLastCalledWith("liste"));
  });
  it("tableau complet : un double-clic sur un en-tête trie une fois et vise la colonne ; en mode alignement un clic vise", async () => {
    await genererExemples("proprio");
    render(<EcranModule {...proprietes()} />);
    await waitFor(() => expect(compte()).toBe("3 éléments (exemples)"));
    const entete = () => screen.getByRole("button", { name: /^Nom du bien/ });
    expect(entete().title).toBe("Cliquer pour trier (double-clic pour aligner)");
    await userEvent.dblClick(entete());
    expect(entete().textContent).toBe("Nom du bien [A-Z]");
    expect(entete().title).toBe("Cliquer pour aligner cette colonne");
    const barre = screen.getByRole("toolbar", { name: "Alignement et espacement des cellules du tableau" });
    expect(within(barre).getByText("En-tête · Nom du bien")).toBeTruthy();
    expect(entete().closest("th")?.classList.contains("cellule-ciblee")).toBe(true);

    // In the mode a header click targets instead of sorting, and a cell click targets that cell.
    await userEvent.click(entete());
    expect(entete().textContent).toBe("Nom du bien [A-Z]");
    const cellule = screen.getAllByRole("row")[2].querySelectorAll("td")[2];
    await userEvent.click(cellule);
    expect(within(barre).getByText("Ligne 2 · Nom du bien")).toBeTruthy();
    await userEvent.click(within(barre).getByRole("button", { name: "Droite" }));
    expect(cellule.classList.contains("cellule-ciblee")).toBe(true);
    expect(cellule.style.textAlign).toBe("right");
    expect(screen.getByRole("button", { name: "Alignement (1)" })).toBeTruthy();
  });
});

describe("points d'extension de l'écran de module", { timeout: 20_000 }, () => {
  it("une action « sur la ligne » est un bouton de sa ligne ; son message s'efface quand une autre fiche s'ouvre", async () => {
    await genererExemples("proprio");
    retirer.push(
      enregistrerExtensionModule({
        id: "essai-ligne",
        module: "module2",
        actionsLigne: [
          {
            id: "encaisser",
            libelle: "Encaisser",
            surLaLigne: true,
            visible: (f) => f.reference_loyer !== "QTT-KLV-101",
            executer: (f, ctx) => ctx.informer(`Encaissement sur ${String(f.reference_loyer)}`, "succes"),
          },
        ],
      }),
    );
    render(<EcranModule {...proprietes({ config: moduleParId("module2") })} />);
    const ligne = async (ref: string) => within((await screen.findByText(ref)).closest("tr")!);
    expect((await ligne("QTT-KLV-101")).queryByRole("button", { name: "Encaisser" })).toBeNull();

    await userEvent.click((await ligne("QTT-KLV-102")).getByRole("button", { name: "Encaisser" }));
    await screen.findByText("Encaissement sur QTT-KLV-102");
    await userEvent.click((await ligne("QTT-KLV-103")).getByRole("button", { name: "Ouvrir" }));
    await screen.findByRole("heading", { name: /^Fiche Quittance loyer — QTT-KLV-103/ });
    expect(screen.queryByText("Encaissement sur QTT-KLV-102")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Retour à la liste" }));

    // Opened on the record it was made for, the message stays.
    await userEvent.click((await ligne("QTT-KLV-102")).getByRole("button", { name: "Encaisser" }));
    await userEvent.click((await ligne("QTT-KLV-102")).getByRole("button", { name: "Ouvrir" }));
    await screen.findByRole("heading", { name: /^Fiche Quittance loyer — QTT-KLV-102/ });
    expect(screen.getByText("Encaissement sur QTT-KLV-102")).toBeTruthy();
  });

  it("ajoute outils, actions de ligne et de fiche, sections et recherche, et écrit par le chemin commun", async () => {
    await genererExemples("proprio");
    let vu: ContexteModule | undefined;
    retirer.push(
      enregistrerExtensionModule({
        id: "essai",
        module: "module2",
        actionsListe: [
          {
            id: "marquer",
            libelle: "Marquer tout",
            executer: (ctx) => (fermer) => (
              <div role="dialog" aria-label="Marquage">
                <button
                  type="button"
                  onClick={async () => {
                    for (const f of ctx.visibles)
                      await ctx.enregistrer(
                        ctx.config.table,
                        { ...f, op_uuid: undefined, observations: "vu" },
                        f.version_enregistrement,
                      );
                    fermer();
                    await ctx.apresModification();
                    ctx.informer("Marquées.", "succes");
                  }}
                >
                  Confirmer
                </button>
              </div>
            ),
          },
        ],
        actionsLigne: [
          {
            id: "l",
            libelle: (f) => `Ligne ${String(f.reference_loyer)}`,
            executer: (_f, ctx) => ctx.informer("ligne"),
          },
        ],
        actionsFiche: [
          {
            id: "f",
            libelle: "Action fiche",
            visible: (f) => f.statut === "Partiel",
            executer: (f, ctx) => {
              vu = ctx;
              ctx.informer(`fiche ${String(f.reference_loyer)}`);
            },
          },
        ],
        sectionsFiche: [{ id: "s", rendre: (f) => <p>{`Section de ${String(f.locataire_nom)}`}</p> }],
        texteRecherche: (f) => (f.reference_loyer === "QTT-KLV-102" ? "Pharmacie du Rond-Point zzmot" : ""),
      }),
    );
    const p = proprietes({ config: moduleParId("module2") });
    render(<EcranModule {...p} />);
    await screen.findByText("QTT-KLV-101");

    // Search text given by the extension, accents and case ignored.
    await userEvent.type(screen.getByRole("searchbox"), "ZZMOT");
    expect(screen.getAllByRole("row")).toHaveLength(2);
    await userEvent.clear(screen.getByRole("searchbox"));

    // Row actions open the row's action sheet from the full table.
    await userEvent.click(screen.getByRole("button", { name: "Actions pour QTT-KLV-103" }));
    const feuille = screen.getByRole("dialog", { name: "Actions — QTT-KLV-103" });
    await userEvent.click(within(feuille).getByRole("button", { name: "Ligne QTT-KLV-103" }));
    expect(screen.queryByRole("dialog", { name: "Actions — QTT-KLV-103" })).toBeNull();
    await screen.findByText("ligne");

    // Sheet: the action shows only where it applies, and the section under the fields.
    await userEvent.click(screen.getAllByRole("button", { name: "Ouvrir" })[0]);
    const ouverte = document.querySelector(".fiche-detail h2")?.textContent ?? "";
    const partiel = ouverte.includes("QTT-KLV-103");
    expect(screen.queryByRole("button", { name: "Action fiche" }) !== null).toBe(partiel);
    expect(screen.getByText(/^Section de /)).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Retour à la liste" }));

    // A list tool whose panel writes through the one save path (journal) and reloads.
    await userEvent.click(screen.getByRole("button", { name: "Marquer tout" }));
    await userEvent.click(
      within(screen.getByRole("dialog", { name: "Marquage" })).getByRole("button", { name: "Confirmer" }),
    );
    await screen.findByText("Marquées.");
    expect(screen.queryByRole("dialog", { name: "Marquage" })).toBeNull();
    expect((await lireFiches("locations_loyers")).every((f) => f.observations === "vu")).toBe(true);
    expect((await lireJournal()).filter((e) => e.action === "MODIFICATION")).toHaveLength(3);
    expect(p.onDonneesModifiees).toHaveBeenCalled();
    expect(vu).toBeUndefined();
  });

  it("n'ajoute rien aux autres modules", async () => {
    retirer.push(
      enregistrerExtensionModule({
        id: "essai",
        module: "module2",
        actionsListe: [{ id: "x", libelle: "Outil loyers", executer: () => {} }],
      }),
    );
    render(<EcranModule {...proprietes({ config: moduleParId("module3") })} />);
    await screen.findByText(/Aucun élément enregistré/);
    expect(screen.queryByRole("button", { name: "Outil loyers" })).toBeNull();
  });
});
