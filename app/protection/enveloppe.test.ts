import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from "node:crypto";
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  ERREUR_PHRASE_COURTE,
  nomFichierSauvegarde,
  serialiserEnveloppe,
  type EnveloppeSauvegarde,
} from "./enveloppe";

const chargeUtile = {
  application: "com.vantro.logivo",
  exporte_le: "2026-12-13T08:00:00.000Z",
  structure: { nomOrganisme: "SCI Mbota | Fils", devise: "FCFA" },
  biens_immobiliers: [{ id: "b1", designation_bien: "Villa à Poto-Poto", version_enregistrement: 2 }],
  locations_loyers: [],
};

/** Independent reader: what any tool holding the pass phrase can do with the file. */
function dechiffrerAvecNode(fichier: string, phrase: string): unknown {
  const e = JSON.parse(fichier) as EnveloppeSauvegarde;
  const cle = pbkdf2Sync(phrase, Buffer.from(e.sel), e.iterations, 32, "sha256");
  const donnees = Buffer.from(e.donnees);
  const dechiffreur = createDecipheriv("aes-256-gcm", cle, Buffer.from(e.iv));
  dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
  const clair = Buffer.concat([
    dechiffreur.update(donnees.subarray(0, donnees.length - 16)),
    dechiffreur.final(),
  ]);
  return JSON.parse(clair.toString("utf8"));
}

describe("backup file format", () => {
  it("is readable with Node's PBKDF2 and AES-256-GCM, laid out as the file format says", async () => {
    const enveloppe = await chiffrerSauvegarde(chargeUtile, "phrase secrète");
    const fichier = serialiserEnveloppe(enveloppe);
    expect(dechiffrerAvecNode(fichier, "phrase secrète")).toEqual(chargeUtile);

    expect(enveloppe).toMatchObject({
      version: 1,
      algorithme: "AES-256-GCM",
      kdf: "PBKDF2-SHA-256",
      iterations: 600000,
    });
    expect(enveloppe.sel).toHaveLength(16);
    expect(enveloppe.iv).toHaveLength(12);
    expect(enveloppe.donnees).toHaveLength(Buffer.byteLength(JSON.stringify(chargeUtile), "utf8") + 16);
    expect(fichier).toMatch(/\n {2}"sel": \[\n {4}\d+,\n {4}\d+,/);
  });

  it("reads a file written outside the application, with 600 000 iterations when the count is missing", async () => {
    const sel = randomBytes(16);
    const iv = randomBytes(12);
    const cle = pbkdf2Sync("autre phrase", sel, 600_000, 32, "sha256");
    const chiffreur = createCipheriv("aes-256-gcm", cle, iv);
    const chiffre = Buffer.concat([chiffreur.update(JSON.stringify(chargeUtile), "utf8"), chiffreur.final()]);
    const donnees = [...chiffre, ...chiffreur.getAuthTag()];
    const enveloppe = { sel: [...sel], iv: [...iv], donnees };
    expect(await dechiffrerSauvegarde(enveloppe, "autre phrase")).toEqual(chargeUtile);
    expect(await dechiffrerSauvegarde({ ...enveloppe, iterations: 0 }, "autre phrase")).toEqual(chargeUtile);
  });

  it("uses the file's own iteration count and fresh salt and IV at every export", async () => {
    const a = await chiffrerSauvegarde(chargeUtile, "123456", 1000);
    const b = await chiffrerSauvegarde(chargeUtile, "123456", 1000);
    expect(a.iterations).toBe(1000);
    expect(await dechiffrerSauvegarde(a, "123456")).toEqual(chargeUtile);
    expect(a.sel).not.toEqual(b.sel);
    expect(a.iv).not.toEqual(b.iv);
    expect(a.donnees).not.toEqual(b.donnees);
  });

  it("names the file with the export time in milliseconds", () => {
    expect(nomFichierSauvegarde(1765612800123)).toBe("klv-sauvegarde-1765612800123.vantro.json");
  });
});

describe("refusals", () => {
  it.each(["", "12345"])("pass phrase %j is too short", async (phrase) => {
    await expect(chiffrerSauvegarde(chargeUtile, phrase)).rejects.toThrow(ERREUR_PHRASE_COURTE);
  });

  const altere = (f: (e: EnveloppeSauvegarde) => unknown) => async () =>
    f(await chiffrerSauvegarde(chargeUtile, "bonne phrase", 1000));

  it.each<[string, (e: EnveloppeSauvegarde) => unknown, string?]>([
    ["a pass phrase one character off", (e) => e, "bonne phrasE"],
    [
      "one ciphertext byte changed",
      (e) => ({ ...e, donnees: e.donnees.map((o, i) => (i === 3 ? o ^ 1 : o)) }),
    ],
    ["the tag cut off", (e) => ({ ...e, donnees: e.donnees.slice(0, -16) })],
    ["another salt", (e) => ({ ...e, sel: e.sel.map((o) => 255 - o) })],
    ["a count other than the one used", (e) => ({ ...e, iterations: 1001 })],
    ["an absurd iteration count", (e) => ({ ...e, iterations: 1e12 })],
    ["a byte out of range", (e) => ({ ...e, iv: [...e.iv.slice(1), 256] })],
    ["no lists at all", () => ({ version: 1 })],
    ["not an object", () => "texte"],
  ])("%s", async (_cas, transformer, phrase = "bonne phrase") => {
    const enveloppe = await altere(transformer)();
    await expect(dechiffrerSauvegarde(enveloppe, phrase)).rejects.toThrow();
  });

  it("a payload that is not an object", async () => {
    const e = await chiffrerSauvegarde([1, 2], "bonne phrase", 1000);
    await expect(dechiffrerSauvegarde(e, "bonne phrase")).rejects.toThrow();
  });
});
