import { describe, expect, it } from "vitest";
import {
  construireDocument,
  largeursTexteColonnes,
  margeVerticale,
  remplissageTableau,
  taillePoliceTableau,
} from "./miseEnPagePdf";
import { produirePdf } from "./pdf";
import type { RequeteDocument } from "./requete";

type Bloc = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

function requete(extra: Partial<RequeteDocument> = {}): RequeteDocument {
  return {
    titre: "État — Locations",
    dateDocument: "12/12/2026",
    structure: {
      nomOrganisme: "Mon Entreprise",
      niveaux: ["Service", ""],
      mentionsDroite: "Congo\nDevise : FCFA",
    },
    entetes: ["A", "B", "C"],
    lignes: [
      ["1", "2", "3"],
      ["4", "5", "6"],
      ["7", "8", "9"],
    ],
    signable: false,
    ...extra,
  };
}

const contenu = (doc: Bloc) => doc.content as Bloc[];
const table = (doc: Bloc) => contenu(doc).find((b) => b.table) as Bloc;
const texteDe = (b: unknown): string => JSON.stringify(b);

describe("page et en-tête", () => {
  it.each([
    ["portrait", 399, 140, 9],
    ["landscape", 582, 204, 8.5],
  ] as const)("%s : bande %i + %i pt, police %s pt", (orientation, bleu, or, police) => {
    const doc = construireDocument(requete({ orientation }));
    expect(doc).toMatchObject({
      pageSize: "A4",
      pageOrientation: orientation,
      pageMargins: [28, 28, 28, 42],
    });
    expect((doc.defaultStyle as Bloc).fontSize).toBe(police);
    const bande = contenu(doc)[0].canvas as Bloc[];
    expect(bande.map((r) => [r.w, r.color])).toEqual([
      [bleu, "#1D3F91"],
      [or, "#E8A808"],
    ]);
  });

  it("en-tête : nom et niveaux à gauche, référence et date à droite, titre en majuscules", () => {
    const doc = construireDocument(requete({ reference: "QTT-1" }));
    const [gauche, milieu, droite] = contenu(doc)[1].columns as Bloc[];
    expect(gauche.stack.map((l: Bloc) => l.text)).toEqual(["Mon Entreprise", "Service"]);
    expect(milieu.width).toBe(108);
    expect(droite.stack.map((l: Bloc) => l.text)).toEqual([
      "Congo",
      "Devise : FCFA",
      "Réf. : QTT-1",
      "Date : 12/12/2026",
    ]);
    expect(contenu(doc)[3].text).toBe("ÉTAT — LOCATIONS");
    expect(contenu(doc)[4].table).toBeDefined();
  });

  it("mention sous le titre, en italique, avant le tableau", () => {
    const doc = construireDocument(requete({ mention: "Document interne, ne vaut pas quittance" }));
    expect(contenu(doc)[4]).toMatchObject({ text: "Document interne, ne vaut pas quittance", italics: true });
    expect(contenu(doc)[5].table).toBeDefined();
  });

  it("logo demandé mais absent : colonne du milieu vide ; présent : ajusté à 96 × 54", () => {
    const sans = construireDocument(requete({ structure: { afficherLogo: true } }));
    expect((contenu(sans)[1].columns as Bloc[])[1].stack).toEqual([{ text: "" }]);
    const avec = construireDocument(requete({ structure: { afficherLogo: true, logoDataUrl: PNG } }));
    expect((contenu(avec)[1].columns as Bloc[])[1].stack[0]).toMatchObject({ image: PNG, fit: [96, 54] });
  });

  it("pied de page : page n sur total selon l'orientation", () => {
    const pied = (o: "portrait" | "landscape") =>
      texteDe(
        (construireDocument(requete({ orientation: o })).footer as (n: number, t: number) => Bloc)(2, 3),
      );
    expect(pied("portrait")).toContain("A4 Portrait · Page 2 sur 3");
    expect(pied("landscape")).toContain("A4 Paysage · Page 2 sur 3");
  });
});

describe("tableau", () => {
  it.each([
    ["landscape", 8, 8],
    ["landscape", 7, 8.5],
    ["portrait", 6, 8.2],
    ["portrait", 5, 9],
  ] as const)("%s avec %i colonnes : %s pt", (o, n, attendu) => {
    expect(taillePoliceTableau(o, n)).toBe(attendu);
  });

  it("répète l'en-tête, garde les lignes entières, remplit une ligne sur deux et les totaux", () => {
    const t = table(
      construireDocument(
        requete({ ligneTotaux: ["TOTAL (3)", "", "15"], alignements: ["left", "center", "right"] }),
      ),
    );
    expect(t.table.headerRows).toBe(1);
    expect(t.table.dontBreakRows).toBe(true);
    expect(t.table.widths).toEqual(["*", "*", "*"]);
    const body = t.table.body as Bloc[][];
    expect(body[0][0]).toMatchObject({ bold: true, color: "#FFFFFF", fillColor: "#1D3F91" });
    expect(body.slice(1, 4).map((l) => l[0].fillColor)).toEqual([undefined, "#F8FAFC", undefined]);
    expect(body[4].map((c) => [c.text, c.bold, c.fillColor, c.alignment])).toEqual([
      ["TOTAL (3)", true, "#E4E7EC", "left"],
      ["", true, "#E4E7EC", "center"],
      ["15", true, "#E4E7EC", "right"],
    ]);
  });

  it("omet une ligne de totaux vide et n'utilise les largeurs que si elles couvrent chaque colonne", () => {
    const t = table(construireDocument(requete({ ligneTotaux: ["", ""], largeursColonnes: ["50%", "50%"] })));
    expect(t.table.body).toHaveLength(4);
    expect(t.table.widths).toEqual(["*", "*", "*"]);
    const t2 = table(construireDocument(requete({ largeursColonnes: ["20%", "30%", "50%"] })));
    expect(t2.table.widths).toEqual(["20%", "30%", "50%"]);
  });

  it("traits : bords et en-tête épais, couleurs extérieures et intérieures", () => {
    const t = table(construireDocument(requete()));
    const noeud = { table: t.table };
    const l = t.layout as Record<string, (i: number, n?: unknown) => unknown>;
    expect([0, 1, 2, 4].map((i) => l.hLineWidth(i, noeud))).toEqual([0.9, 0.9, 0.65, 0.9]);
    expect([0, 1, 3].map((i) => l.vLineWidth(i, noeud))).toEqual([0.9, 0.65, 0.9]);
    expect([0, 1, 4].map((i) => l.hLineColor(i, noeud))).toEqual(["#64748B", "#94A3B8", "#64748B"]);
    expect([0, 2, 3].map((i) => l.vLineColor(i, noeud))).toEqual(["#64748B", "#94A3B8", "#64748B"]);
  });

  it.each([
    ["compact", "landscape", 3.5, 3],
    ["normal", "landscape", 5, 4.8],
    ["confort", "landscape", 7.5, 7.2],
    ["normal", "portrait", 4.5, 4.8],
    ["compact", "portrait", 3.5, 3],
  ] as const)("densité %s en %s : %s × %s pt", (densiteTableau, orientation, h, v) => {
    const l = table(construireDocument(requete({ densiteTableau, orientation }))).layout as Record<
      string,
      () => number
    >;
    expect([l.paddingLeft(), l.paddingRight(), l.paddingTop(), l.paddingBottom()]).toEqual([h, h, v, v]);
  });

  it.each([
    [{ h: "left", v: "top", pad: "confort" }, [0, 0, 0, 8]],
    [{ h: "left", v: "bottom", pad: "compact" }, [0, 3, 0, 0]],
    [{ h: "left", v: "middle", pad: "confort" }, [0, 4, 0, 4]],
    [{ h: "left", v: "middle", pad: "normal" }, undefined],
    [{ h: "left", v: "top", pad: "normal" }, [0, 0, 0, 5]],
  ] as const)("alignement vertical %j", (mep, attendu) => {
    expect(margeVerticale(mep)).toEqual(attendu);
  });
});

describe("cellules sur une ligne", () => {
  // 1 pt per character: easy to reason about against the column widths below.
  const unPointParCaractere = (texte: string, taille: number) => (texte.length * taille) / 8;

  it.each([
    ["landscape", ["*", "*", "*"], "normal"],
    ["portrait", ["34%", "66%"], "compact"],
    ["landscape", ["19%", "31%", "19%", "31%"], "confort"],
  ] as const)(
    "%s %j %s : largeurs de texte égales à celles de pdfmake",
    async (orientation, largeurs, densite) => {
      const n = largeurs.length;
      const { document } = await produirePdf(
        requete({
          orientation,
          entetes: Array(n).fill("A"),
          lignes: [Array(n).fill("x")],
          largeursColonnes: [...largeurs],
          densiteTableau: densite,
        }),
      );
      const calculees = (table(document as Bloc).table.widths as { _calcWidth: number }[]).map(
        (w) => w._calcWidth,
      );
      const disponible = (orientation === "landscape" ? 841.89 : 595.28) - 56;
      const [ph] = remplissageTableau(densite, orientation);
      largeursTexteColonnes([...largeurs], disponible, ph).forEach((w, j) =>
        expect(w).toBeCloseTo(calculees[j], 6),
      );
    },
  );

  it("marque d'une seule ligne le texte du corps qui tient, jamais l'en-tête, le trop long ni le multiligne", () => {
    // Landscape, 3 star columns at 8.5 pt: (786 - 3 × 10 - 2.45) / 3 ≈ 251 pt of text each.
    const court = "x".repeat(200);
    const long = "x".repeat(250);
    const doc = construireDocument(
      requete({ orientation: "landscape", lignes: [[court, long, "a\nb"]], ligneTotaux: ["T", "", ""] }),
      unPointParCaractere,
    );
    const body = table(doc).table.body as Bloc[][];
    expect(body.map((l) => l.map((c) => c.noWrap ?? false))).toEqual([
      [false, false, false],
      [true, false, false],
      [false, false, false],
    ]);
    const sansMesure = table(construireDocument(requete({ lignes: [[court, "", ""]] })));
    expect(texteDe(sansMesure)).not.toContain("noWrap");
  });
});

describe("bloc de signature", () => {
  const signature = (structure: RequeteDocument["structure"]) => {
    const doc = construireDocument(requete({ signable: true, structure }));
    const bloc = contenu(doc).at(-1)!;
    expect(bloc.unbreakable).toBe(true);
    return bloc.columns[1] as Bloc;
  };

  it("sans ville ni fonction : traits et « Le Responsable », place pour signer", () => {
    const col = signature({ villeSignature: " ", signataireFonction: "" });
    expect(col.width).toBe(240);
    expect(col.stack.map((b: Bloc) => b.text)).toEqual([
      "Fait à ________, le 12/12/2026",
      "Le Responsable",
      "Signature et cachet",
    ]);
  });

  it("images apposées, puis titre et nom du signataire", () => {
    const col = signature({
      villeSignature: "Pointe-Noire",
      apposerSignature: true,
      signatureDataUrl: PNG,
      apposerCachet: true,
      cachetDataUrl: "data:image/svg+xml;base64,PHN2Zz4=",
      signataireTitre: "M.",
      signataireNom: "Ngoma",
    });
    const images = col.stack[2].columns.filter((c: Bloc) => c.image);
    expect(images).toEqual([{ image: PNG, fit: [105, 64], width: 105 }]);
    expect(col.stack.slice(3).map((b: Bloc) => b.text)).toEqual(["Signature importée", "M. Ngoma"]);
  });

  it("pas de bloc quand la requête n'est pas signable", () => {
    expect(texteDe(construireDocument(requete()))).not.toContain("Fait à");
  });
});
