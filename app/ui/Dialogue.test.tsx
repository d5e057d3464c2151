// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, expect, it } from "vitest";
import { Dialogue } from "./Dialogue";

afterEach(cleanup);

function Banc() {
  const [ouvert, setOuvert] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOuvert(true)}>
        Ouvrir
      </button>
      {ouvert ? (
        <Dialogue
          titre="Confirmer"
          onFermer={() => setOuvert(false)}
          actions={
            <>
              <button type="button">Annuler</button>
              <button type="button">Valider</button>
            </>
          }
        >
          <input aria-label="Motif" />
        </Dialogue>
      ) : null}
    </>
  );
}

it("garde le focus à l'intérieur, se ferme sur Échap et rend le focus au bouton d'origine", async () => {
  const u = userEvent.setup();
  render(<Banc />);
  const ouvrir = screen.getByRole("button", { name: "Ouvrir" });
  await u.click(ouvrir);
  screen.getByRole("dialog", { name: "Confirmer" });
  expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Motif" }));
  await u.tab();
  await u.tab();
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "Valider" }));
  await u.tab();
  expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Motif" }));
  await u.tab({ shift: true });
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "Valider" }));
  await u.keyboard("{Escape}");
  expect(screen.queryByRole("dialog")).toBeNull();
  expect(document.activeElement).toBe(ouvrir);
});
