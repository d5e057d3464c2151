// @vitest-environment jsdom
// The training screen with its stored progress: the diploma, the title viewer and the save's outcome
// (desktop host answering or failing), and the help screen's topics.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogue, ouvrirBase, STORE_FORMATION } from "../core";
import { baseNeuve } from "../core/outils-test";
import { EcranAide } from "./EcranAide";
import { EcranFormationAutonome as EcranFormation } from "./EcranFormation";
import { idProgression, type ProgressionFormation } from "./progression";

const fen = window as unknown as Record<string, unknown>;
const APPRENANT = "Awa Mbemba";

beforeEach(baseNeuve);
afterEach(() => {
  cleanup();
  delete fen.__VANTRO_HOTE__;
});

async function stocker(moduleIds: string[], note = 16) {
  const db = await ouvrirBase();
  for (const id of moduleIds) {
    const p: ProgressionFormation = {
      id: idProgression(APPRENANT, id),
      apprenant_id: APPRENANT,
      module_id: id,
      etat: note >= 14 ? "reussi" : "en_cours",
      note,
      date_reussite: "02/11/2026",
      date_delivrance: "02/11/2026",
      reference: `CERT-KLV-${id.toUpperCase()}-0042`,
    };
    await db.put(STORE_FORMATION, p);
  }
}

const dessiner = () =>
  render(<EcranFormation modules={catalogue} apprenant={APPRENANT} onEntrainer={vi.fn()} />);
const barre = () => document.querySelector(".barre-message-texte")?.textContent;

describe("écran de formation", () => {
  it("diplôme après six réussites ; chaque ouverture a sa propre référence", async () => {
    await stocker(catalogue.map((m) => m.id));
    dessiner();
    await screen.findByText("Diplôme officiel VANTRO de fin de formation acquis");
    screen.getByText(/Progression : 6 module\(s\) réussi\(s\) sur 6/);
    const references: string[] = [];
    for (let i = 0; i < 2; i++) {
      await userEvent.click(screen.getByRole("button", { name: "Ouvrir le diplôme officiel VANTRO" }));
      const dialogue = screen.getByRole("dialog", { name: "Titre officiel VANTRO" });
      within(dialogue).getByRole("heading", { name: "Diplôme officiel VANTRO" });
      references.push(/Réf\. : (DIPL-KLV-\d{4})/.exec(dialogue.textContent ?? "")![1]);
      await userEvent.click(within(dialogue).getByRole("button", { name: "Fermer" }));
    }
    expect(references[0]).not.toBe(references[1]);
  });

  it("sans les six réussites, pas de diplôme", async () => {
    await stocker([0, 1, 2, 3, 5].map((i) => catalogue[i].id));
    await stocker([catalogue[4].id], 12);
    dessiner();
    await screen.findByText(/Progression : 5 module\(s\) réussi\(s\) sur 6/);
    expect(screen.queryByText("Diplôme officiel VANTRO de fin de formation acquis")).toBeNull();
    within(screen.getByRole("region", { name: catalogue[4].nom })).getByText("À reprendre");
  });

  it.each([
    {
      cas: "l'hôte enregistre",
      reponse: async () =>
        "/home/awa/Documents/VANTRO Logivo Pro/Certificat-VANTRO-CERT-KLV-MODULE2-0042.pdf",
      message:
        "Fichier enregistré dans : /home/awa/Documents/VANTRO Logivo Pro/Certificat-VANTRO-CERT-KLV-MODULE2-0042.pdf",
    },
    {
      cas: "l'hôte échoue",
      reponse: async () => {
        throw new Error("Écriture impossible : Permission non accordée");
      },
      message: "Échec d'enregistrement Linux : Écriture impossible : Permission non accordée",
    },
  ])(
    "certificat enregistré par l'hôte ($cas) : son message dans la barre",
    { timeout: 60_000 },
    async ({ reponse, message }) => {
      const appeler = vi.fn(reponse);
      fen.__VANTRO_HOTE__ = { appeler };
      await stocker(["module2"]);
      dessiner();
      const carte = screen.getByRole("region", { name: "Locations, baux et loyers" });
      await userEvent.click(await within(carte).findByRole("button", { name: "Certificat officiel" }));
      const dialogue = screen.getByRole("dialog", { name: "Titre officiel VANTRO" });
      expect(dialogue.textContent).toContain("Réf. : CERT-KLV-MODULE2-0042");
      expect(dialogue.textContent).toContain("avec la note vérifiée de 16/20.");
      await userEvent.click(within(dialogue).getByRole("button", { name: "Télécharger en PDF officiel" }));
      await waitFor(() => expect(barre()).toBe(message), { timeout: 50_000 });
      expect(appeler).toHaveBeenCalledWith(
        "enregistrer_fichier_local",
        expect.objectContaining({
          nomFichier: "Certificat-VANTRO-CERT-KLV-MODULE2-0042.pdf",
          ouvrirApres: false,
        }),
      );
    },
  );
});

describe("écran d'aide", () => {
  it("s'ouvre sur « Prise en main », montre un module et ouvre le module ou la formation", async () => {
    const ouvrirModule = vi.fn();
    const ouvrirFormation = vi.fn();
    render(
      <EcranAide modules={catalogue} onOuvrirModule={ouvrirModule} onOuvrirFormation={ouvrirFormation} />,
    );
    const sujets = screen.getByRole("group", { name: "Sujets d'aide" });
    expect(within(sujets).getByRole("button", { name: "Prise en main" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    screen.getByRole("heading", { name: "2. Sauvegardes chiffrées et sécurité" });
    await userEvent.click(within(sujets).getByRole("button", { name: "Travaux" }));
    screen.getByRole("heading", { name: "Module : Travaux, entretien et artisans" });
    screen.getByText(/^Renseignez les champs obligatoires : Réf\. travaux, Date travaux, Code bien,/);
    await userEvent.click(screen.getByRole("button", { name: "Ouvrir Travaux, entretien et artisans" }));
    expect(ouvrirModule).toHaveBeenCalledWith("module3");
    await userEvent.click(screen.getByRole("button", { name: "Ouvrir la Formation" }));
    expect(ouvrirFormation).toHaveBeenCalledOnce();
  });

  it.each([
    ["Le mois des loyers", "Préparer les quittances du mois", "Encaisser", "Quittance de loyer", "Relancer"],
    ["Cockpit", "Ce mois-ci", "Locataires en retard", "Rentabilité par bien", "Exporter PDF"],
    [
      "Équipe sur le terrain",
      "Créer collaborateur & invitation 15 min",
      "Activer le partage Wi-Fi local",
      "Valider le code d'invitation",
      "Arrêter le partage Wi-Fi",
    ],
  ])("sujet « %s » : nomme les boutons exacts", async (sujet, ...boutons) => {
    render(<EcranAide modules={catalogue} onOuvrirModule={vi.fn()} onOuvrirFormation={vi.fn()} />);
    await userEvent.click(
      within(screen.getByRole("group", { name: "Sujets d'aide" })).getByRole("button", { name: sujet }),
    );
    const etapes = screen.getAllByRole("listitem").map((l) => l.textContent ?? "");
    for (const b of boutons) expect(etapes.join(" ")).toContain(`« ${b} »`);
  });

  it("la recherche de l'aide trouve les guides et les modules, sans tenir compte des accents", async () => {
    render(<EcranAide modules={catalogue} onOuvrirModule={vi.fn()} onOuvrirFormation={vi.fn()} />);
    const champ = screen.getByRole("searchbox", { name: "Rechercher dans l'aide" });
    await userEvent.type(champ, "encaisser");
    const resultats = () => screen.getByRole("region", { name: "Résultats de la recherche" });
    within(resultats()).getByRole("heading", {
      name: "Le cycle du mois : préparer, encaisser, remettre les quittances, relancer",
    });
    await userEvent.clear(champ);
    await userEvent.type(champ, "wifi equipe");
    within(resultats()).getByRole("heading", { name: /^L'équipe sur le terrain/ });
    await userEvent.clear(champ);
    await userEvent.type(champ, "artisans");
    within(resultats()).getByRole("heading", { name: "Module : Travaux, entretien et artisans" });
    await userEvent.clear(champ);
    await userEvent.type(champ, "zzz");
    within(resultats()).getByText("Aucun sujet d'aide ne correspond à « zzz ».");
  });
});
