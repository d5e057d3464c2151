// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { LimiteErreur, TITRE_LIMITE_ERREUR } from "./LimiteErreur";

afterEach(cleanup);

/** Throws what a stored object with a broken `toString` throws when turned into text. */
function Fautive({ valeur }: { valeur: unknown }) {
  return <p>{`Locataire : ${valeur as string}`}</p>;
}

function Ecran() {
  const [cle, setCle] = useState("l1");
  return (
    <>
      <button type="button" onClick={() => setCle("l2")}>
        Autre fiche
      </button>
      <LimiteErreur module="Locations, baux et loyers" fiche={cle} cle={cle}>
        <Fautive valeur={cle === "l1" ? { toString: 0 } : "Awa"} />
      </LimiteErreur>
      <p>Reste de l'application</p>
    </>
  );
}

describe("LimiteErreur", () => {
  it("shows where the fault happened, keeps the rest, and draws again for another record", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(<Ecran />);
    const alerte = screen.getByRole("alert");
    expect(alerte.textContent).toContain(TITRE_LIMITE_ERREUR);
    expect(alerte.textContent).toContain("Module : Locations, baux et loyers · Fiche : l1");
    expect(alerte.textContent).toContain("Cannot convert object to primitive value");
    expect(screen.getByText("Reste de l'application")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Autre fiche" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Locataire : Awa")).toBeTruthy();
    vi.restoreAllMocks();
  });
});
