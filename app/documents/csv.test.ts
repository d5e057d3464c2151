import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it, vi } from "vitest";
import { dateDuJour, lireFiches, moduleParId, type ValeursFiche } from "../core";
import {
  MESSAGES_CSV,
  celluleCsv,
  contenuCsv,
  exporterCsv,
  fichesDepuisCsv,
  importerCsv,
  lireLigneCsv,
  lireNombreCsv,
  nomFichierCsv,
} from "./csv";
import { base64VersOctets } from "./partage";

const biens = moduleParId("module1");
const locations = moduleParId("module2");
const dossier = mkdtempSync(join(tmpdir(), "vantro-csv-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));
afterEach(() => {
  delete (globalThis as Record<string, unknown>).window;
});

const fichier = (texte: string | Uint8Array) => new Blob([texte as BlobPart]);

const bien = (extra: ValeursFiche = {}): ValeursFiche => ({
  id: "b1",
  code_bien: "KLV-2026-001",
  designation_bien: 'Villa "Les Palmiers"; annexe',
  type_bien: "Maison / Villa",
  adresse_quartier: "Bacongo, Brazzaville",
  date_acquisition: "18/04/2019",
  quantite_stock: 1,
  prix_unitaire: 48000000,
  valeur_stock: 48000000,
  loyer_mensuel: 0.5,
  statut: "Occupé propriétaire",
  observations: "TF n° 1234\nBornage 2020",
  ...extra,
});

describe("cellules et lignes", () => {
  it.each([
    [undefined, ""],
    [48000000, "48000000"],
    [0.5, "0,5"],
    [2.25, "2,25"],
    [-0.75, "-0,75"],
    [-1500, "-1500"],
    ["a, b ", "a, b "],
    ["a;b", '"a;b"'],
    ['il dit "oui"', '"il dit ""oui"""'],
    ["ligne\r\nsuite", '"ligne\r\nsuite"'],
    ["=SOMME(A1:A2)", "'=SOMME(A1:A2)"],
    ["+242 06 000", "'+242 06 000"],
    ["-5", "'-5"],
    ["@cmd", "'@cmd"],
    ["\tx", "'\tx"],
    ["'=déjà", "''=déjà"],
    ["'simple", "'simple"],
    ['=A1;"x"', `"'=A1;""x"""`],
  ])("celluleCsv(%j) = %j", (valeur, attendu) => {
    expect(celluleCsv(valeur)).toBe(attendu);
  });

  it.each([
    ["a;b;c", ";", ["a", "b", "c"]],
    [" a ; b ;", ";", ["a", "b", ""]],
    ['"a;b";c', ";", ["a;b", "c"]],
    ['"il dit ""oui""";x', ";", ['il dit "oui"', "x"]],
    // A quote inside a bare cell is a character; only one at the start of a cell opens quoting.
    ['ab"c;d"e;f', ";", ['ab"c', 'd"e', "f"]],
    ['  "a;b" ;"x"y"', ";", ["a;b", 'xy"']],
    ["a;b,c", ",", ["a;b", "c"]],
    ["", ";", [""]],
  ])("lireLigneCsv(%j, %j)", (ligne, sep, attendu) => {
    expect(lireLigneCsv(ligne, sep)).toEqual(attendu);
  });

  it.each([
    ["25 000", 25000],
    ["1 234,5", 1234.5],
    ["1.234,5", 0],
    ["", 0],
    ["abc", 0],
    ["-12", -12],
  ])("nombre %j → %s", (cellule, attendu) => {
    expect(lireNombreCsv(cellule)).toBe(attendu);
  });

  it("nom du fichier : module et date du jour avec des tirets", () => {
    expect(nomFichierCsv("module2", "12/12/2026")).toBe("module2-12-12-2026.csv");
  });
});

describe("export", () => {
  it("BOM, en-tête des libellés, CR LF sans fin de ligne finale, valeurs brutes", () => {
    const texte = contenuCsv(biens, [
      bien(),
      bien({ id: "b2", prix_unitaire: undefined, quantite_stock: -2 }),
    ]);
    expect(texte.startsWith("\uFEFFCode bien;Nom du bien;Type de bien;")).toBe(true);
    expect(texte.endsWith("\r\n")).toBe(false);
    expect(texte).toContain(';48000000;48000000;0,5;Occupé propriétaire;"TF n° 1234\nBornage 2020"');
    expect(texte).toContain(";-2;;");
  });

  it("est relu par le module csv de Python avec les libellés et valeurs", () => {
    const chemin = join(dossier, "biens.csv");
    writeFileSync(chemin, contenuCsv(biens, [bien({ designation_bien: "=1+1" })]), "utf8");
    const script =
      "import csv,json,sys\nwith open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n" +
      "  print(json.dumps(list(csv.reader(f, delimiter=';'))))";
    const lignes = JSON.parse(
      execFileSync("python3", ["-c", script, chemin], { encoding: "utf8" }),
    ) as string[][];
    expect(lignes[0]).toEqual(biens.champs.map((c) => c.libelle));
    expect(lignes[1]).toEqual([
      "KLV-2026-001",
      "'=1+1",
      "Maison / Villa",
      "Bacongo, Brazzaville",
      "18/04/2019",
      "1",
      "48000000",
      "48000000",
      "0,5",
      "Occupé propriétaire",
      "TF n° 1234\nBornage 2020",
    ]);
  });

  it("passe par l'enregistrement de fichiers et rapporte le nombre de lignes", async () => {
    const appeler = vi.fn(async () => "/docs/VANTRO Logivo Pro/module1.csv");
    (globalThis as Record<string, unknown>).window = { __VANTRO_HOTE__: { appeler } };
    expect(await exporterCsv(biens, [])).toBeUndefined();
    expect(appeler).not.toHaveBeenCalled();
    expect(await exporterCsv(biens, [bien(), bien()])).toEqual({
      ok: true,
      message: "2 ligne(s) CSV exportée(s). Fichier enregistré dans : /docs/VANTRO Logivo Pro/module1.csv",
    });
    const args = (appeler.mock.calls[0] as unknown as [string, Record<string, unknown>])[1];
    expect(args.nomFichier).toBe(`module1-${dateDuJour().replace(/\//g, "-")}.csv`);
    expect(args.ouvrirApres).toBe(false);
    const octets = base64VersOctets(String(args.contenuBase64));
    expect(Array.from(octets.slice(0, 3))).toEqual([0xef, 0xbb, 0xbf]);
    appeler.mockRejectedValueOnce(new Error("disque plein"));
    const echec = await exporterCsv(biens, [bien()]);
    expect(echec?.ok).toBe(false);
    expect(echec?.message).toMatch(/^Échec d'enregistrement \S+ : disque plein$/);
  });
});

describe("lecture d'un fichier importé", () => {
  it("associe les colonnes par clé ou libellé en toute casse, dans n'importe quel ordre", () => {
    const fiches = fichesDepuisCsv(
      biens,
      "DESIGNATION_BIEN;code bien;Inconnue;prix_unitaire\nVilla;B-1;x;25 000\n",
    )!;
    expect(fiches).toHaveLength(1);
    expect(fiches[0]).toMatchObject({
      designation_bien: "Villa",
      code_bien: "B-1",
      prix_unitaire: 25000,
      est_exemple: false,
    });
    expect(fiches[0]).not.toHaveProperty("Inconnue");
  });

  it("lit un fichier à virgules sans point-virgule dans l'en-tête", () => {
    const fiches = fichesDepuisCsv(biens, "code_bien,designation_bien\nB-1,Villa; annexe\n")!;
    expect(fiches[0]).toMatchObject({ code_bien: "B-1", designation_bien: "Villa; annexe" });
  });

  it("calcule les champs calculés, remplit les défauts automatiques, laisse le reste absent", () => {
    const [f] = fichesDepuisCsv(
      locations,
      "Mois facturés;Loyer mensuel;Montant encaissé;Total dû;date_echeance\n2;110 000;65000;999;5/3/2024",
    )!;
    expect(f.montant_total).toBe(220000);
    expect(f.reste_a_payer).toBe(155000);
    expect(f.date_echeance).toBe("5/3/2024");
    expect(String(f.reference_loyer)).toMatch(/^LOC-\d{4}-\d{4}$/);
    expect(f).not.toHaveProperty("locataire_nom");
  });

  it("une ligne plus courte que l'en-tête laisse les champs manquants absents", () => {
    const [f] = fichesDepuisCsv(biens, "designation_bien;adresse_quartier;quantite_stock\nVilla")!;
    expect(f.designation_bien).toBe("Villa");
    expect(f).not.toHaveProperty("adresse_quartier");
    expect(f).not.toHaveProperty("quantite_stock");
  });
});

describe("import", () => {
  it.each([
    ["", MESSAGES_CSV.vide],
    ["\uFEFFcode_bien;designation_bien\r\n  \r\n", MESSAGES_CSV.vide],
    ["colonne;autre\nx;y", MESSAGES_CSV.illisible],
  ])("refuse %j sans rien créer", async (texte, message) => {
    const avant = (await lireFiches("biens_immobiliers")).length;
    const r = await importerCsv(biens, fichier(texte), { peutEcrire: true });
    expect(r).toEqual({ ok: false, importees: 0, message });
    expect(await lireFiches("biens_immobiliers")).toHaveLength(avant);
  });

  it("refuse un rôle en lecture seule sans lire le fichier", async () => {
    const lu = vi.fn();
    const r = await importerCsv(biens, { arrayBuffer: lu } as unknown as Blob, { peutEcrire: false });
    expect(r.message).toBe("Rôle Lecteur : import CSV refusé.");
    expect(lu).not.toHaveBeenCalled();
  });

  it("compte seulement les enregistrements acceptés", async () => {
    const enregistrer = vi
      .fn()
      .mockResolvedValueOnce({ id: "1" })
      .mockRejectedValueOnce(new Error("refus"))
      .mockResolvedValueOnce(false)
      .mockResolvedValueOnce({ id: "4" });
    const r = await importerCsv(biens, fichier("code_bien\nA\nB\nC\nD"), { peutEcrire: true, enregistrer });
    expect(r).toEqual({ ok: true, importees: 2, message: "2 ligne(s) importée(s) depuis le fichier CSV." });
  });

  it("nomme une ligne refusée par le catalogue et importe les autres", async () => {
    const enregistrer = vi.fn().mockResolvedValue({ id: "x" });
    const trop = "x".repeat(300 * 1024);
    const r = await importerCsv(
      biens,
      fichier(`code_bien;designation_bien\nA;Villa\nB;${trop}\nC;{"toString":0}`),
      {
        peutEcrire: true,
        enregistrer,
      },
    );
    expect(r).toEqual({
      ok: true,
      importees: 2,
      message:
        "2 ligne(s) importée(s) depuis le fichier CSV. 1 ligne(s) refusée(s), dont la ligne 3 : Fiche refusée (« Biens, lots et titres fonciers ») : la fiche dépasse 256 Ko.",
    });
    // A cell that reads like an object is text, and stays text.
    expect(enregistrer.mock.calls[1][0]).toMatchObject({
      code_bien: "C",
      designation_bien: '{"toString":0}',
    });
  });

  it("un export réimporté recrée les mêmes enregistrements, fins de ligne et formules comprises", async () => {
    const source = [
      bien(),
      bien({
        id: "b2",
        code_bien: "-B2",
        designation_bien: '=HYPERLINK("x")',
        observations: "'=A1\r\nfin",
        valeur_stock: 7,
      }),
    ];
    const avant = (await lireFiches("biens_immobiliers")).length;
    const r = await importerCsv(biens, fichier(contenuCsv(biens, source)), {
      peutEcrire: true,
      utilisateur: "proprietaire",
    });
    expect(r.message).toBe("2 ligne(s) importée(s) depuis le fichier CSV.");
    const toutes = await lireFiches("biens_immobiliers");
    expect(toutes).toHaveLength(avant + 2);
    const cles = biens.champs.map((c) => c.cle);
    const valeurs = (f: ValeursFiche) => cles.map((c) => f[c]);
    const relues = toutes.filter((f) => f.code_bien === "KLV-2026-001" || f.code_bien === "-B2");
    expect(relues.map(valeurs).sort()).toEqual(
      [bien(), { ...source[1], valeur_stock: 48000000 }].map(valeurs).sort(),
    );
    expect(relues.every((f) => f.est_exemple === false && f.id !== "b1" && f.id !== "b2")).toBe(true);
  });

  it("un guillemet isolé dans une cellule nue ne fusionne pas les lignes suivantes", async () => {
    const enregistrer = vi.fn(async (_valeurs: ValeursFiche) => true);
    const texte = 'code_bien;designation_bien\r\nB-1;Bien 12" pouces\r\nB-2;Villa\r\nB-3;"Cour; annexe"\r\n';
    const r = await importerCsv(biens, fichier(texte), { peutEcrire: true, enregistrer });
    expect(r.message).toBe("3 ligne(s) importée(s) depuis le fichier CSV.");
    expect(enregistrer.mock.calls.map(([v]) => [v.code_bien, v.designation_bien])).toEqual([
      ["B-1", 'Bien 12" pouces'],
      ["B-2", "Villa"],
      ["B-3", "Cour; annexe"],
    ]);
  });

  it("un fichier qui n'est pas en UTF-8 est lu avec des caractères de remplacement", async () => {
    const latin1 = new Uint8Array([
      ...new TextEncoder().encode("code_bien;designation_bien\nB-9;Vill"),
      0xe9,
    ]);
    const enregistrer = vi.fn(async () => true);
    const r = await importerCsv(biens, fichier(latin1), { peutEcrire: true, enregistrer });
    expect(r.importees).toBe(1);
    expect(enregistrer.mock.calls[0]).toEqual([expect.objectContaining({ designation_bien: "Vill\uFFFD" })]);
  });
});
