import { moduleParId, type Fiche } from "../core";
import {
  colonnesCompactes,
  texteDetail,
  couleurStatut,
  creerFiltreIncremental,
  enteteCourt,
  entreeIndicateurs,
  filtrerFiches,
  joindreComplement,
  listeVisible,
  normaliserRecherche,
  ordreDeChargement,
  preparerRecherche,
  totauxCompacts,
  trierFiches,
  TOUS,
  type CriteresListe,
} from "./liste";

let n = 0;
const fiche = (valeurs: Record<string, unknown>): Fiche => ({
  id: `id-${++n}`,
  op_uuid: "op",
  version_enregistrement: 1,
  cree_le: "2026-01-01T00:00:00.000Z",
  modifie_le: "2026-01-01T00:00:00.000Z",
  est_exemple: false,
  est_formation: false,
  ...valeurs,
});
const criteres = (c: Partial<CriteresListe> = {}): CriteresListe => ({
  recherche: "",
  filtreStatut: TOUS,
  triColonne: "",
  triSens: "asc",
  ...c,
});
const biens = moduleParId("module1");
const locations = moduleParId("module2");

describe("liste visible", () => {
  it.each([
    ["  Loué ", "loue"],
    ["OCCUPÉ Propriétaire", "occupe proprietaire"],
    ["Électricité", "electricite"],
  ])("normalise %j en %j", (texte, attendu) => {
    expect(normaliserRecherche(texte)).toBe(attendu);
  });

  const parc = [
    fiche({ code_bien: "B-1", statut: "Loué", prix_unitaire: 48000000 }),
    fiche({ code_bien: "B-2", statut: "Occupé propriétaire", prix_unitaire: 9500000 }),
    fiche({ id: "ex-module1-3", code_bien: "B-3", statut: "Vacant", est_exemple: true }),
  ];
  it.each([
    ["loue", ["B-1"]],
    ["occupe", ["B-2"]],
    ["48000000", ["B-1"]],
    ["48 000 000", []],
    ["ex-module1", ["B-3"]],
    ["   ", ["B-1", "B-2", "B-3"]],
  ])("la recherche %j trouve %j", (recherche, codes) => {
    expect(listeVisible(biens, parc, criteres({ recherche })).map((f) => f.code_bien)).toEqual(codes);
  });

  it("filtre sur le statut exact", () => {
    expect(listeVisible(biens, parc, criteres({ filtreStatut: "Loué" })).map((f) => f.code_bien)).toEqual([
      "B-1",
    ]);
  });

  it("trie les montants par nombre, les dates par clé AAAA-MM-JJ, le reste en français, de façon stable", () => {
    const l = [
      fiche({ reference_loyer: "b", date_echeance: "05/11/2026", montant_total: 110000 }),
      fiche({ reference_loyer: "É", date_echeance: "20/01/2026", montant_total: 9000 }),
      fiche({ reference_loyer: "a", date_echeance: "05/11/2026", montant_total: "" }),
      fiche({ reference_loyer: "c", date_echeance: "5/3/2024", montant_total: 110000 }),
    ];
    const ordre = (triColonne: string, triSens: "asc" | "desc" = "asc") =>
      listeVisible(locations, l, criteres({ triColonne, triSens })).map((f) => f.reference_loyer);
    expect(ordre("montant_total")).toEqual(["a", "É", "b", "c"]);
    expect(ordre("montant_total", "desc")).toEqual(["b", "c", "É", "a"]);
    expect(ordre("date_echeance")).toEqual(["É", "b", "a", "c"]);
    expect(ordre("reference_loyer")).toEqual(["a", "b", "c", "É"]);
    expect(ordre("")).toEqual(["b", "É", "a", "c"]);
  });

  it("le filtre incrémental donne toujours la même liste qu'un filtrage complet", () => {
    const filtrer = creerFiltreIncremental();
    const base = trierFiches(biens, parc, "code_bien", "desc");
    const etapes: [string, string][] = [
      [TOUS, "o"],
      [TOUS, "oc"],
      [TOUS, "occ"],
      [TOUS, "o"],
      ["Loué", "o"],
      ["Loué", "lo"],
      [TOUS, ""],
    ];
    for (const [filtreStatut, recherche] of etapes) {
      expect(filtrer(biens, base, filtreStatut, recherche)).toEqual(
        listeVisible(
          biens,
          parc,
          criteres({ filtreStatut, recherche, triColonne: "code_bien", triSens: "desc" }),
        ),
      );
    }
  });

  it("cherche ce qu'une extension ajoute, texte préparé ou non, même déjà cherché sans lui", () => {
    const [a, b, c] = [
      fiche({ code_bien: "BIE-1" }),
      fiche({ code_bien: "BIE-2" }),
      fiche({ code_bien: "BIE-3" }),
    ];
    const lot = [a, b, c];
    const nomDuBien = (f: Fiche) => (f === b ? "Résidence Élysée" : "");
    // Searched once before the extension's part was known (a load that read its references later).
    expect(filtrerFiches(biens, lot, TOUS, "elysee")).toEqual([]);
    joindreComplement(lot, nomDuBien);
    expect(filtrerFiches(biens, lot, TOUS, "elysee")).toEqual([b]);
    preparerRecherche([c], () => "Villa Élysée");
    expect(filtrerFiches(biens, lot, TOUS, "ELYSÉE")).toEqual([b, c]);
    expect(filtrerFiches(biens, lot, TOUS, "bie-1")).toEqual([a]);
  });

  it("charge les fiches de la plus récente à la plus ancienne", () => {
    const l = [fiche({ modifie_le: "2026-01-02" }), fiche({}), fiche({ modifie_le: "2026-03-01" })];
    delete (l[1] as Partial<Fiche>).modifie_le;
    expect(ordreDeChargement(l).map((f) => f.modifie_le)).toEqual(["2026-03-01", "2026-01-02", undefined]);
  });

  it("calcule les indicateurs sans les exemples, sauf quand il n'y a qu'eux", () => {
    const ex = fiche({ est_exemple: true });
    const reel = fiche({});
    expect(entreeIndicateurs([ex, reel])).toEqual([reel]);
    expect(entreeIndicateurs([ex])).toEqual([ex]);
  });

  it.each([
    ["Payé", "vert"],
    ["À payer", "vert"],
    ["Devis validé", "vert"],
    ["En cours", "orange"],
    ["En retard", "rouge"],
    ["Annulée", "rouge"],
    ["Archivé", "gris"],
    ["Loué", "bleu"],
  ])("badge de %j : %s", (valeur, couleur) => {
    expect(couleurStatut(valeur)).toBe(couleur);
  });
});

describe("liste compacte du téléphone", () => {
  it.each([
    ["module1", "code_bien Code bien gauche|designation_bien Nom du bien gauche|statut Statut centre"],
    ["module2", "reference_loyer Réf. gauche|date_echeance Date centre|montant_total Total dû droite"],
    [
      "module3",
      "reference_travaux Réf. travaux gauche|date_intervention Date centre|montant_total Coût droite",
    ],
    ["module4", "reference_taxe Réf. avis gauche|date_limite Date centre|montant_attendu Montant droite"],
    ["module5", "reference_mvt Réf. flux gauche|date_mvt Date centre|code_bien Code bien gauche"],
  ])("%s", (id, attendu) => {
    expect(
      colonnesCompactes(moduleParId(id))
        .map((c) => `${c.cle} ${c.entete} ${c.alignement}`)
        .join("|"),
    ).toBe(attendu);
  });

  it("une quittance ou un bail dit sous son numéro à qui, pour quel lot et quel bien il est, quand c'est connu", () => {
    const [premiere, ...autres] = colonnesCompactes(locations);
    expect([premiere.detail, autres.map((c) => c.detail)]).toEqual([
      ["locataire_nom", "lot", "code_bien"],
      [undefined, undefined],
    ]);
    const [bail, ...suiteBail] = colonnesCompactes(moduleParId("module6"));
    expect([bail.cle, bail.detail, suiteBail.map((c) => c.detail)]).toEqual([
      "numero_bail",
      ["locataire_nom", "lot", "code_bien"],
      [undefined, undefined],
    ]);
    expect(colonnesCompactes(moduleParId("module1")).some((c) => c.detail)).toBe(false);
    const cas: [Record<string, unknown>, string][] = [
      [{ locataire_nom: "Mme Ngoma", code_bien: "KLV-2026-002" }, "Mme Ngoma · KLV-2026-002"],
      [{ locataire_nom: "Mme Ngoma", lot: "S2", code_bien: "KLV-2026-002" }, "Mme Ngoma · S2 · KLV-2026-002"],
      [{ locataire_nom: "  ", code_bien: "KLV-2026-002" }, "KLV-2026-002"],
      [{ locataire_nom: "Mme Ngoma", code_bien: null }, "Mme Ngoma"],
      [{}, ""],
    ];
    for (const [valeurs, attendu] of cas) expect(texteDetail(fiche(valeurs), premiere.detail)).toBe(attendu);
  });

  it.each([
    ["Numéro de dossier", "Réf."],
    ["Prix de vente (FCFA)", "Prix"],
    ["Cout total estimé", "Coût"],
    ["Statut du paiement", "Statut"],
    ["Bénéficiaire principal", "Bénéficiaire"],
    ["Un très long libellé", "Un très long"],
  ])("en-tête court de %j : %j", (libelle, attendu) => {
    expect(enteteCourt(libelle)).toBe(attendu);
  });

  it("additionne les colonnes de montant des fiches visibles", () => {
    const colonnes = colonnesCompactes(locations);
    const l = [110000, 160000, 110000, "abc", ""].map((m) => fiche({ montant_total: m }));
    expect(totauxCompacts(colonnes, l)).toEqual([null, null, 380000]);
    expect(totauxCompacts(colonnes, [])).toBeNull();
    expect(totauxCompacts(colonnesCompactes(moduleParId("module5")), l)).toBeNull();
  });
});
