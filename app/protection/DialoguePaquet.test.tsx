// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, it, vi } from "vitest";
import { DialoguePaquet } from "./DialoguePaquet";

afterEach(cleanup);

const INCLURE = "Inclure les pièces jointes (le paquet peut devenir volumineux)";

it.each([
  [false, { pieces: false }],
  [true, { pieces: true }],
])(
  "à l'export, les pièces jointes ne partent que si la case est cochée (cochée : %s)",
  async (cocher, attendu) => {
    const onValider = vi.fn(async () => undefined);
    render(<DialoguePaquet mode="export" onFermer={() => undefined} onValider={onValider} />);
    const caseInclure = screen.getByRole<HTMLInputElement>("checkbox", { name: INCLURE });
    expect(caseInclure.checked).toBe(false);
    if (cocher) await userEvent.click(caseInclure);
    await userEvent.click(screen.getByRole("checkbox", { name: "Exporter sans chiffrement (déconseillé)" }));
    await userEvent.click(screen.getByRole("button", { name: "Enregistrer sans chiffrement" }));
    expect(onValider).toHaveBeenCalledWith(null, attendu);
  },
);

it("l'import ne propose pas l'option", () => {
  render(<DialoguePaquet mode="import" onFermer={() => undefined} onValider={async () => undefined} />);
  expect(screen.queryByRole("checkbox", { name: INCLURE })).toBeNull();
});
