// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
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

function Superposes({ hautFermable = true }: { hautFermable?: boolean }) {
  const [bas, setBas] = useState(true);
  const [haut, setHaut] = useState(true);
  return (
    <>
      {bas ? (
        <Dialogue titre="Fiche" onFermer={() => setBas(false)}>
          <button type="button" disabled>
            Travail en cours
          </button>
        </Dialogue>
      ) : null}
      {haut ? (
        <Dialogue titre="Visionneuse" onFermer={hautFermable ? () => setHaut(false) : undefined} />
      ) : null}
    </>
  );
}

describe("Échap sur des dialogues superposés", () => {
  it("ferme le dialogue du dessus même quand le focus est tombé sur la page, puis celui du dessous", async () => {
    const u = userEvent.setup();
    render(<Superposes />);
    (document.activeElement as HTMLElement | null)?.blur();
    expect(document.activeElement).toBe(document.body);
    await u.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "Visionneuse" })).toBeNull();
    screen.getByRole("dialog", { name: "Fiche" });
    await u.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("un dialogue du dessus sans fermeture garde Échap : rien ne se ferme dessous", async () => {
    const u = userEvent.setup();
    render(<Superposes hautFermable={false} />);
    await u.keyboard("{Escape}");
    screen.getByRole("dialog", { name: "Visionneuse" });
    screen.getByRole("dialog", { name: "Fiche" });
  });
});
