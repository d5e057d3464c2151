// @vitest-environment jsdom
// A sync package exported in the desktop window: the host receives it in pieces, and the pieces put back
// together are the package's text, accents and all.
import { Blob as BlobNode } from "node:buffer";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { enregistrerFiche } from "../core";
import { baseNeuve } from "../core/outils-test";
import { base64VersOctets } from "../documents/partage";
import { construirePaquet, exporterPaquetSync, importerPaquetSync, texteFichierPaquet } from "./paquetSync";

type Fen = Record<string, unknown>;
const fen = window as unknown as Fen;
const BlobJsdom = globalThis.Blob;

beforeEach(async () => {
  await baseNeuve();
  // jsdom's Blob reads no bytes back: Node's, as a browser's, slices and reads them.
  globalThis.Blob = BlobNode as unknown as typeof Blob;
});

afterEach(() => {
  delete fen.__VANTRO_HOTE__;
  globalThis.Blob = BlobJsdom;
});

it("envoie à l'hôte, en plusieurs morceaux, le texte exact du paquet", async () => {
  // Records under the size limit, together more than one piece, with characters of two to four bytes.
  const observations = "Cour intérieure — accès côté Poto-Poto 🏠 ".repeat(3000);
  for (let i = 0; i < 8; i++)
    await enregistrerFiche(
      "biens_immobiliers",
      { id: `b${i}`, code_bien: `BIE-${i}`, observations },
      "proprio",
    );
  const recus: Uint8Array[] = [];
  const appeler = vi.fn(async (nom: string, args: Record<string, unknown>) => {
    if (nom === "debuter_enregistrement_local") return "j1";
    if (nom === "ajouter_morceau_local") recus.push(base64VersOctets(String(args.contenuBase64)));
    if (nom === "terminer_enregistrement_local") return "/home/u/Documents/VANTRO Logivo Pro/sync-klv-1.json";
    return null;
  });
  fen.__VANTRO_HOTE__ = { appeler };

  const ms = Date.parse("2026-12-14T10:00:00Z");
  const r = await exporterPaquetSync(null, ms);

  expect(r).toEqual({
    ok: true,
    message:
      "Paquet de synchronisation exporté (incluant 0 suppression(s)). " +
      "Fichier enregistré dans : /home/u/Documents/VANTRO Logivo Pro/sync-klv-1.json",
  });
  expect(appeler.mock.calls[0]).toEqual([
    "debuter_enregistrement_local",
    { dossierApp: "VANTRO Logivo Pro", nomFichier: `sync-klv-${ms}.json` },
  ]);
  expect(recus.length).toBeGreaterThan(1);
  const texte = new TextDecoder("utf-8", { fatal: true }).decode(Buffer.concat(recus));
  expect(texte).toBe(await texteFichierPaquet(await construirePaquet(ms), null));

  // And it reads back as a package: the records come back whole on a fresh base.
  await baseNeuve();
  await importerPaquetSync(texte, "proprio");
  const paquet = await construirePaquet(ms);
  expect(paquet.tables.biens_immobiliers.map((f) => [f.id, f.observations])).toEqual(
    Array.from({ length: 8 }, (_, i) => [`b${i}`, observations]),
  );
});
