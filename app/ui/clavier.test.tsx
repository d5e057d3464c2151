// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { useMarqueClavier } from "./disposition";

function Banc() {
  useMarqueClavier();
  return (
    <>
      <input aria-label="texte" />
      <input aria-label="case" type="checkbox" />
    </>
  );
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it.each([
  [390, true],
  [800, false],
])("à %i px, un champ de texte au focus marque la page : %s", (largeur, marque) => {
  vi.useFakeTimers();
  Object.defineProperty(window, "innerWidth", { configurable: true, value: largeur });
  const { getByLabelText } = render(<Banc />);
  act(() => getByLabelText("texte").focus());
  expect(document.body.dataset.clavierOuvert === "1").toBe(marque);
  // Leaving for a checkbox clears the mark once the 40 ms re-check has run.
  act(() => getByLabelText("case").focus());
  act(() => vi.advanceTimersByTime(40));
  expect(document.body.dataset.clavierOuvert).toBeUndefined();
});
