// The vantro.exe that the silent installer put into the wine prefix (scripts/test-paquets.sh), started
// under wine with --sans-navigateur and opened by Debian's Chromium with the arguments it prints: first run,
// a record kept across a reload, a PDF saved through the bridge into the prefix's Documents folder, and the
// bridge's refusals.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import {
  lancerHote,
  ouvrirNavigateurHote,
  parcoursFenetre,
  verifierRefus,
  type HoteLance,
} from "../e2e/hote-navigateur";

const PREFIXE = process.env.VANTRO_PREFIXE_WINE ?? "";
const EXE = process.env.VANTRO_EXE_INSTALLE ?? "";
const LANCEUR = process.env.VANTRO_LANCEUR_WINE ?? "";

/** A path as the Windows program gives it ("C:\users\…") in the prefix's drive_c. */
const dansPrefixe = (chemin: string) =>
  join(PREFIXE, "drive_c", chemin.replace(/^[A-Za-z]:\\/, "").replace(/\\/g, "/"));

describe.skipIf(!PREFIXE || !EXE)("vantro.exe installé, sous wine", () => {
  let hote: HoteLance;
  let navigateur: Browser;

  beforeAll(async () => {
    hote = await lancerHote(LANCEUR, [EXE, "--sans-navigateur"], {
      ...process.env,
      VANTRO_WINEPREFIX: PREFIXE,
      VANTRO_LAN_ECOUTE: "127.0.0.1",
      VANTRO_LAN_IP: "127.0.0.1",
    });
    navigateur = await ouvrirNavigateurHote(hote);
  });
  afterAll(async () => {
    await navigateur?.close();
    await hote?.arreter();
  });

  it("premier démarrage, fiche gardée au rechargement, PDF enregistré dans les Documents du préfixe", async () => {
    const chemin = await parcoursFenetre(navigateur, hote, dansPrefixe);
    expect(chemin).toMatch(/^C:\\users\\[^\\]+\\Documents\\/i);
    expect((await readFile(dansPrefixe(chemin))).subarray(0, 5).toString()).toBe("%PDF-");
  });

  it("refuse les appels sans secret, d'une autre origine ou pour un autre hôte", async () => {
    await verifierRefus(hote);
  });
});
