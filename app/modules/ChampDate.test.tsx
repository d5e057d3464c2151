// @vitest-environment jsdom
import { useState } from "react";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { dateDuJour } from "../core";
import { ChampDate, grilleDuMois, partieSousCurseur } from "./ChampDate";

function Banc({
  initiale = "",
  obligatoire = true,
  erreur,
}: {
  initiale?: string;
  obligatoire?: boolean;
  erreur?: string;
}) {
  const [valeur, setValeur] = useState(initiale);
  return (
    <>
      <ChampDate
        id="d"
        libelle="Date échéance"
        valeur={valeur}
        obligatoire={obligatoire}
        erreur={erreur}
        onChange={setValeur}
      />
      <button type="button">Ailleurs</button>
    </>
  );
}

const saisie = () => screen.getByLabelText("Date échéance *") as HTMLInputElement;
const bouton = () => screen.getByRole("button", { name: "Ouvrir le calendrier pour Date échéance" });
const calendrier = () => screen.queryByRole("dialog", { name: "Calendrier Date échéance" });

afterEach(() => {
  cleanup();
  delete document.body.dataset.calendrierOuvert;
});

describe("champ de date", () => {
  it("masque la frappe chiffre par chiffre et ignore le neuvième", async () => {
    render(<Banc />);
    const vus: string[] = [];
    for (const chiffre of "050320245") {
      await userEvent.type(saisie(), chiffre);
      vus.push(saisie().value);
    }
    expect(vus).toEqual([
      "0",
      "05",
      "05/0",
      "05/03",
      "05/03/2",
      "05/03/20",
      "05/03/202",
      "05/03/2024",
      "05/03/2024",
    ]);
  });

  it("transforme une date ISO collée", async () => {
    render(<Banc />);
    fireEvent.change(saisie(), { target: { value: "2024-03-05T10:00:00Z" } });
    expect(saisie().value).toBe("05/03/2024");
  });

  it.each([
    ["00", "Le jour doit être compris entre 01 et 31."],
    ["1213", "Le mois doit être compris entre 01 et 12."],
    ["31042025", "La date 31/04/2025 n'existe pas dans le calendrier."],
  ])("signale %j dès la frappe", async (chiffres, message) => {
    render(<Banc />);
    await userEvent.type(saisie(), chiffres);
    expect(screen.getByText(message)).toBeTruthy();
    expect(saisie().getAttribute("aria-invalid")).toBe("true");
  });

  it("vérifie en quittant le champ : vide obligatoire, date incomplète", async () => {
    render(<Banc />);
    fireEvent.blur(saisie());
    expect(screen.getByText("La date est obligatoire (format JJ/MM/AAAA).")).toBeTruthy();
    await userEvent.type(saisie(), "0503");
    fireEvent.blur(saisie());
    expect(screen.getByText("Format attendu : JJ/MM/AAAA (ex. 20/11/2026).")).toBeTruthy();
  });

  it("montre l'erreur du formulaire tant que le champ n'a pas la sienne", async () => {
    render(<Banc erreur="Erreur du formulaire" initiale="05/03/2024" />);
    expect(screen.getByText("Erreur du formulaire")).toBeTruthy();
    fireEvent.change(saisie(), { target: { value: "29/02/2100" } });
    expect(screen.getByText("La date 29/02/2100 n'existe pas dans le calendrier.")).toBeTruthy();
    expect(screen.queryByText("Erreur du formulaire")).toBeNull();
  });

  it.each([
    [0, [0, 2]],
    [2, [0, 2]],
    [3, [3, 5]],
    [5, [3, 5]],
    [6, [6, 10]],
    [10, [6, 10]],
  ])("le curseur en %i sélectionne %j", (position, partie) => {
    expect(partieSousCurseur(position)).toEqual(partie);
  });

  it("le double-clic sélectionne la partie sous le curseur", async () => {
    vi.useFakeTimers();
    render(<Banc initiale="05/03/2024" />);
    saisie().setSelectionRange(4, 4);
    fireEvent.doubleClick(saisie());
    act(() => vi.runAllTimers());
    expect([saisie().selectionStart, saisie().selectionEnd]).toEqual([3, 5]);
    vi.useRealTimers();
  });

  it("grille du mois : semaine du lundi, mois et années bissextiles", () => {
    expect(grilleDuMois(2026, 10)).toEqual({ vides: 6, jours: 30 }); // 1er novembre 2026 : dimanche
    expect(grilleDuMois(2024, 1)).toEqual({ vides: 3, jours: 29 });
    expect(grilleDuMois(2100, 1).jours).toBe(28);
  });

  it("le calendrier s'ouvre sur la date saisie, se borne à 1920–2050 et choisit un jour", async () => {
    render(<Banc initiale="05/03/1925" />);
    await userEvent.click(bouton());
    expect(bouton().getAttribute("aria-expanded")).toBe("true");
    expect(document.body.dataset.calendrierOuvert).toBe("1");
    const mois = screen.getByRole("combobox", { name: "Mois" }) as HTMLSelectElement;
    const annee = screen.getByRole("combobox", { name: "Année" }) as HTMLSelectElement;
    expect([mois.value, annee.value]).toEqual(["2", "1925"]);
    expect(annee.options).toHaveLength(131);
    expect(screen.getAllByText(/^(Lu|Ma|Me|Je|Ve|Sa|Di)$/).map((e) => e.textContent)).toEqual([
      "Lu",
      "Ma",
      "Me",
      "Je",
      "Ve",
      "Sa",
      "Di",
    ]);
    expect(screen.getByRole("button", { name: "5", pressed: true })).toBeTruthy();
    await userEvent.click(screen.getByTitle("Reculer de 10 ans"));
    expect(annee.value).toBe("1920");
    await userEvent.selectOptions(annee, "2045");
    await userEvent.click(screen.getByTitle("Avancer de 10 ans"));
    expect(annee.value).toBe("2050");
    await userEvent.selectOptions(mois, "1");
    await userEvent.click(screen.getByRole("button", { name: "28" }));
    expect(saisie().value).toBe("28/02/2050");
    expect(calendrier()).toBeNull();
    expect(document.body.dataset.calendrierOuvert).toBeUndefined();
  });

  it("« Aujourd'hui » remplit la date du jour et efface l'erreur", async () => {
    render(<Banc initiale="31/04/2025" />);
    fireEvent.blur(saisie());
    await userEvent.click(bouton());
    await userEvent.click(screen.getByRole("button", { name: "Aujourd'hui" }));
    expect(saisie().value).toBe(dateDuJour());
    expect(screen.queryByText(/n'existe pas/)).toBeNull();
  });

  it.each([
    ["Échap", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["pression ailleurs", () => fireEvent.mouseDown(screen.getByRole("button", { name: "Ailleurs" }))],
    ["retour de l'application", () => window.dispatchEvent(new Event("vantro-back-cal"))],
    ["Fermer", () => fireEvent.click(screen.getByRole("button", { name: "Fermer" }))],
  ])("se ferme sur %s sans changer la valeur", async (_, fermer) => {
    render(<Banc initiale="05/03/2024" />);
    await userEvent.click(bouton());
    expect(calendrier()).not.toBeNull();
    act(() => fermer());
    expect(calendrier()).toBeNull();
    expect(document.body.dataset.calendrierOuvert).toBeUndefined();
    expect(saisie().value).toBe("05/03/2024");
  });
});
