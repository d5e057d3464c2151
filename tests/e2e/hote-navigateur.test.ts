// `vantro --navigateur --sans-navigateur` of the Linux build, opened by Debian's Chromium with the arguments
// it prints: the first run, a record kept across a reload, a PDF saved through the bridge into the documents
// folder, and the bridge's refusals.
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import {
  lancerHote,
  ouvrirNavigateurHote,
  parcoursFenetre,
  verifierRefus,
  type HoteLance,
} from "./hote-navigateur";

const EXE = resolve(import.meta.dirname, "../../build/vantro");

describe("fenêtre du navigateur servie par l'hôte (Linux)", () => {
  let dossier = "";
  let hote: HoteLance;
  let navigateur: Browser;

  beforeAll(async () => {
    dossier = await mkdtemp(join(tmpdir(), "vantro-navigateur-"));
    hote = await lancerHote(EXE, ["--navigateur", "--sans-navigateur"], {
      PATH: process.env.PATH,
      HOME: dossier,
      XDG_DATA_HOME: join(dossier, "donnees"),
      XDG_DOCUMENTS_DIR: join(dossier, "Documents"),
      VANTRO_LAN_ETAT: join(dossier, "wifi_state.json"),
      VANTRO_LAN_ECOUTE: "127.0.0.1",
      VANTRO_LAN_IP: "127.0.0.1",
    });
    navigateur = await ouvrirNavigateurHote(hote);
  });
  afterAll(async () => {
    await navigateur?.close();
    await hote?.arreter();
    if (dossier) await rm(dossier, { recursive: true, force: true });
  });

  it("premier démarrage, fiche gardée au rechargement, PDF enregistré par le pont dans les documents", async () => {
    const chemin = await parcoursFenetre(navigateur, hote, (c) => c);
    expect(chemin.startsWith(join(dossier, "Documents") + "/")).toBe(true);
    expect((await readFile(chemin)).subarray(0, 5).toString()).toBe("%PDF-");
  });

  it("refuse les appels sans secret, d'une autre origine ou pour un autre hôte", async () => {
    await verifierRefus(hote);
  });

  it("un second hôte sur les mêmes données est refusé tant que le premier vit", async () => {
    const second = await lancerHote(EXE, ["--sans-navigateur"], {
      PATH: process.env.PATH,
      HOME: dossier,
      XDG_DATA_HOME: join(dossier, "donnees"),
    }).then(
      () => "démarré",
      (e: Error) => e.message,
    );
    expect(second).toBe("l'hôte s'est arrêté (code 1)");
  });
});
