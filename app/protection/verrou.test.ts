// @vitest-environment jsdom
import { act, fireEvent, renderHook } from "@testing-library/react";
import { creerControleurVerrou, DELAI_VERROU_MS, useVerrouSession } from "./verrou";
import {
  CLE_SESSION,
  ecrireMarqueurSession,
  etatDemarrage,
  RAISON_ARRIERE_PLAN,
  RAISON_DEMARRAGE,
  RAISON_INACTIVITE,
  RAISON_MANUELLE,
} from "./session";
import type { Compte } from "../comptes/compte";

const MINUTE = 60_000;

function preparer() {
  const raisons: string[] = [];
  const c = creerControleurVerrou((r) => raisons.push(r));
  ecrireMarqueurSession("id-1");
  c.demarrer();
  return { c, raisons };
}

beforeEach(() => {
  vi.useFakeTimers();
  sessionStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("inactivity lock", () => {
  it("locks once, between 15 min and 15 min 15 s after the last press, and removes the marker", () => {
    const { c, raisons } = preparer();
    vi.advanceTimersByTime(10 * MINUTE);
    c.activite();
    vi.advanceTimersByTime(DELAI_VERROU_MS - 1000);
    expect(raisons).toEqual([]);
    vi.advanceTimersByTime(15_000);
    expect(raisons).toEqual([RAISON_INACTIVITE]);
    expect(sessionStorage.getItem(CLE_SESSION)).toBeNull();
    vi.advanceTimersByTime(60 * MINUTE);
    expect(raisons).toHaveLength(1);
  });

  it("starts counting at start, not before: a wizard left open long does not lock the new session", () => {
    const raisons: string[] = [];
    const c = creerControleurVerrou((r) => raisons.push(r));
    vi.advanceTimersByTime(40 * MINUTE);
    c.demarrer();
    vi.advanceTimersByTime(14 * MINUTE);
    expect(raisons).toEqual([]);
  });

  it("stops checking once stopped", () => {
    const { c, raisons } = preparer();
    c.arreter();
    vi.advanceTimersByTime(60 * MINUTE);
    expect(raisons).toEqual([]);
  });
});

describe("background lock", () => {
  it.each([
    [14, []],
    [15, [RAISON_ARRIERE_PLAN]],
  ])("hidden %i minutes then visible", (minutes, attendu) => {
    const raisons: string[] = [];
    const c = creerControleurVerrou((r) => raisons.push(r));
    c.demarrer();
    c.visibilite(true);
    // Timers of a hidden page may not run at all: move the clock without firing them.
    vi.setSystemTime(Date.now() + minutes * MINUTE);
    c.visibilite(false);
    expect(raisons).toEqual(attendu);
  });

  it("forgets the hidden time when the window comes back early", () => {
    const { c, raisons } = preparer();
    c.visibilite(true);
    vi.setSystemTime(Date.now() + 5 * MINUTE);
    c.visibilite(false);
    c.activite();
    vi.setSystemTime(Date.now() + 20 * MINUTE);
    c.visibilite(false);
    expect(raisons).toEqual([]);
  });
});

it("manual lock removes the marker and reports its reason", () => {
  const { c, raisons } = preparer();
  c.verrouiller(RAISON_MANUELLE);
  expect(raisons).toEqual([RAISON_MANUELLE]);
  expect(sessionStorage.getItem(CLE_SESSION)).toBeNull();
});

describe("etatDemarrage", () => {
  const compte = (id: string, actif = true) => ({ id, identifiant: id, actif }) as Compte;

  it.each([
    ["no account", [], null, "assistant"],
    ["marker on an active account (reload)", [compte("a"), compte("b")], "b", "connecte:b"],
    ["no marker", [compte("a"), compte("b")], null, "verrouille:a"],
    ["marker on an unknown id", [compte("a")], "zz", "verrouille:a"],
    ["marker on a revoked account", [compte("a"), compte("b", false)], "b", "verrouille:a"],
  ])("%s", (_cas, comptes, marqueur, attendu) => {
    if (marqueur) ecrireMarqueurSession(marqueur);
    const e = etatDemarrage(comptes);
    expect(e.etat === "assistant" ? e.etat : `${e.etat}:${e.compte.id}`).toBe(attendu);
    if (e.etat === "verrouille") expect(e.raison).toBe(RAISON_DEMARRAGE);
  });
});

describe("useVerrouSession", () => {
  function visibilite(etat: "hidden" | "visible") {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => etat });
    fireEvent(document, new Event("visibilitychange"));
  }

  it("counts key and pointer presses on the window while active, and nothing once inactive", () => {
    const raisons: string[] = [];
    const { rerender } = renderHook(({ actif }) => useVerrouSession(actif, (r) => raisons.push(r)), {
      initialProps: { actif: true },
    });
    act(() => vi.advanceTimersByTime(14 * MINUTE));
    fireEvent.pointerDown(window);
    act(() => vi.advanceTimersByTime(14 * MINUTE));
    fireEvent.keyDown(window, { key: "a" });
    act(() => vi.advanceTimersByTime(14 * MINUTE));
    expect(raisons).toEqual([]);
    act(() => vi.advanceTimersByTime(MINUTE + 15_000));
    expect(raisons).toEqual([RAISON_INACTIVITE]);

    rerender({ actif: false });
    act(() => vi.advanceTimersByTime(60 * MINUTE));
    expect(raisons).toHaveLength(1);
  });

  it("locks on return after 15 minutes hidden, and hands out the manual lock", () => {
    const raisons: string[] = [];
    const { result } = renderHook(() => useVerrouSession(true, (r) => raisons.push(r)));
    visibilite("hidden");
    vi.setSystemTime(Date.now() + 15 * MINUTE);
    visibilite("visible");
    expect(raisons).toEqual([RAISON_ARRIERE_PLAN]);
    act(() => result.current(RAISON_MANUELLE));
    expect(raisons).toEqual([RAISON_ARRIERE_PLAN, RAISON_MANUELLE]);
  });
});
