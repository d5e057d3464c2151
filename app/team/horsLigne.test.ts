import { expect, it, vi } from "vitest";
import MEDIAS from "virtual:vantro-medias";
import { srcMedia } from "../ui";
import { prechargerHorsLigne } from "./horsLigne";

it("la liste des médias couvre chaque icône et les logos servis par le serveur local", () => {
  expect(MEDIAS).toContain("/icones/accueil.svg");
  expect(MEDIAS).toContain("/medias/logos/logo-vantro.svg");
  expect(MEDIAS.every((u) => /^\/(icones|medias\/logos)\//.test(u))).toBe(true);
});

it("charge le PDF et garde chaque image en mémoire ; un échec partiel est repris à l'appel suivant", async () => {
  const medias = ["/icones/a.svg", "/icones/b.svg"];
  let reseau = false;
  const charger = vi.fn(async (url: string) => {
    if (!reseau && url === "/icones/b.svg") throw new TypeError("Failed to fetch");
    return new Response(`<svg id="${url}"/>`, { headers: { "Content-Type": "image/svg+xml" } });
  });
  const pdf = vi.fn(async () => undefined);

  await prechargerHorsLigne({ pdf, charger, medias });
  expect(srcMedia("/icones/a.svg")).toMatch(/^blob:/);
  expect(srcMedia("/icones/b.svg")).toBe("/icones/b.svg");

  reseau = true;
  await prechargerHorsLigne({ pdf, charger, medias });
  expect(srcMedia("/icones/b.svg")).toMatch(/^blob:/);
  // What was kept is not loaded again; once complete, nothing more is asked.
  expect(charger.mock.calls.map(([u]) => u)).toEqual(["/icones/a.svg", "/icones/b.svg", "/icones/b.svg"]);
  await prechargerHorsLigne({ pdf, charger, medias });
  expect(charger).toHaveBeenCalledTimes(3);
  expect(pdf).toHaveBeenCalledTimes(2);
  const copie = await fetch(srcMedia("/icones/a.svg")).then((r) => r.text());
  expect(copie).toBe('<svg id="/icones/a.svg"/>');
});
