// The deposit held and its settlement: the amount to return or still owed, the records written once, the
// lease's account settled by the rent kept, and the letter read back by pdftotext.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { ValeursFiche } from "../core";
import { produirePdfDepuis } from "../documents";
import {
  clotureEnregistree,
  compteDuBail,
  depotDetenu,
  indexerComptes,
  cloturable,
  controlesBailEnregistre,
  messageApresSortie,
  proposerCloture,
  verifierCloture,
  verifierDepot,
  verifierPaiement,
  type LigneRetenue,
} from ".";
import { definitionSoldeToutCompte } from "./soldeToutCompte";

const bail: ValeursFiche = {
  id: "b-42",
  numero_bail: "BAI-2026-0042",
  code_bien: "KLV-2026-002",
  lot: "S3",
  locataire_nom: "Rodrigue Nkounkou",
  telephone: "+242 06 988 40 17",
  date_debut: "01/09/2026",
  depot_garantie: 200_000,
  mode_paiement: "Espèces",
  statut: "Préavis",
};
const quittance = (id: string, periode: string, echeance: string): ValeursFiche => ({
  id,
  numero_bail: "BAI-2026-0042",
  reference_loyer: `LOC-2026-${id}`,
  periode_loyer: periode,
  date_echeance: echeance,
  quantite: 1,
  prix_unitaire: 100_000,
  montant_verse: 0,
  statut: "À encaisser",
});
const quittances = [
  quittance("0001", "Octobre 2026", "05/10/2026"),
  quittance("0002", "Novembre 2026", "05/11/2026"),
];

function depot(montant: number, date = "01/09/2026") {
  const v = verifierDepot(
    bail,
    { montant, date, mode: "Espèces" },
    { id: `d-${montant}`, collecteur: "awa" },
  );
  if (!v.ok) throw new Error(v.erreur);
  return v.mouvement;
}
function paiement(q: ValeursFiche, montant: number, date: string) {
  const v = verifierPaiement(
    q,
    { montant, date, mode: "Espèces", referenceTransaction: "" },
    { id: `p-${date}`, collecteur: "awa", reste: Infinity, devise: "FCFA" },
  );
  if (!v.ok) throw new Error("refusé");
  return v.mouvement;
}
const travaux: LigneRetenue = {
  libelle: "Peinture du studio",
  montant: 60_000,
  nature: "travaux",
  referenceTravaux: "TRA-2026-0815",
};

describe("dépôt de garantie", () => {
  it("détenu : reçu moins restitué, reçus « Caution réglée » du bail compris, autres baux à part", () => {
    const autre = { ...depot(150_000), numero_bail: "BAI-AUTRE" };
    const caution = {
      ...quittance("0000", "", "01/09/2026"),
      statut: "Caution réglée",
      montant_verse: 50_000,
    };
    expect(depotDetenu("BAI-2026-0042", [caution], [depot(200_000), autre])).toBe(250_000);
    expect(
      verifierDepot(bail, { montant: 0, date: "01/09/2026", mode: "Espèces" }, { id: "x", collecteur: "a" }),
    ).toEqual({ ok: false, erreur: "Saisissez un montant de dépôt entier supérieur à zéro." });
  });

  // Deposit 200 000, October paid, November (100 000) unpaid on leaving.
  it.each([
    ["retenues en dessous du dépôt", [] as LigneRetenue[], 100_000, 100_000],
    ["retenues égales au dépôt", [{ ...travaux, montant: 100_000 }], 0, 100_000],
    [
      "retenues au-dessus du dépôt",
      [travaux, { ...travaux, libelle: "Serrure", montant: 90_000 }],
      -50_000,
      100_000,
    ],
  ])("clôture, %s", (_cas, autres, solde, loyersRetenus) => {
    const mouvements = [depot(200_000), paiement(quittances[0], 100_000, "05/10/2026")];
    const proposition = proposerCloture(bail, quittances, mouvements, "30/11/2026");
    expect(proposition).toEqual({
      depot: 200_000,
      avance: 0,
      retenues: [{ libelle: "Loyers impayés", montant: 100_000, nature: "loyers" }],
      apresSortie: [],
    });
    const v = verifierCloture(
      bail,
      { dateSortie: "30/11/2026", retenues: [...proposition.retenues, ...autres] },
      { depot: proposition.depot, avance: proposition.avance, devise: "FCFA" },
    );
    if (!v.ok) throw new Error(v.erreur);
    const { cloture } = v;
    expect([cloture.solde.solde, cloture.solde.loyersRetenus]).toEqual([solde, loyersRetenus]);
    expect(cloture.bail).toEqual({ id: "b-42", statut: "Terminé", date_fin: "30/11/2026" });
    const apres = [...mouvements, ...cloture.mouvements];
    // Nothing held any more; the rent kept settles the account; the letter's figures read back.
    expect(depotDetenu("BAI-2026-0042", quittances, apres)).toBe(0);
    expect(compteDuBail("BAI-2026-0042", indexerComptes(quittances, apres), "2026-12-01").duAujourdhui).toBe(
      0,
    );
    expect(clotureEnregistree(bail, apres)).toEqual({ dateSortie: "30/11/2026", solde: cloture.solde });
    // Written again (a second click, a re-opened dialog): the same records, never new ones.
    const encore = verifierCloture(
      bail,
      { dateSortie: "30/11/2026", retenues: [...proposition.retenues, ...autres] },
      { depot: 200_000, avance: 0, devise: "FCFA" },
    );
    if (!encore.ok) throw new Error(encore.erreur);
    expect(encore.cloture.mouvements.map((m) => m.id)).toEqual(cloture.mouvements.map((m) => m.id));
  });

  it("une avance du locataire lui est restituée avec le dépôt ; sans impayé, rien n'est retenu en loyer", () => {
    const mouvements = [depot(200_000), paiement(quittances[0], 250_000, "05/10/2026")];
    const p = proposerCloture(bail, quittances, mouvements, "30/11/2026");
    expect(p).toEqual({ depot: 200_000, avance: 50_000, retenues: [], apresSortie: [] });
    const v = verifierCloture(bail, { dateSortie: "30/11/2026", retenues: [] }, { ...p, devise: "FCFA" });
    if (!v.ok) throw new Error(v.erreur);
    expect([v.cloture.solde.solde, v.cloture.solde.loyersRetenus]).toEqual([250_000, 0]);
  });

  // What the settlement books, with the deposit (200 000) and October and November (100 000 each) due.
  // Each row: the money paid on the lease, the deductions besides the unpaid rent, then the result, the rent
  // and the repairs kept, and the movements written (category, direction, amount).
  const reparations = (montant: number): LigneRetenue => ({ ...travaux, montant });
  it.each([
    [
      "avance rendue, rien retenu",
      250_000,
      [] as LigneRetenue[],
      [250_000, 0, 0],
      [
        ["Caution reçue", "Sortie", 200_000],
        ["Loyer encaissé", "Sortie", 50_000],
      ],
    ],
    [
      "avance et dépôt couvrent les réparations",
      250_000,
      [reparations(230_000)],
      [20_000, 0, 230_000],
      [
        ["Caution reçue", "Sortie", 200_000],
        ["Loyer encaissé", "Sortie", 50_000],
        ["Travaux & Réparations", "Entrée", 230_000],
      ],
    ],
    [
      "réparations au-delà du dépôt et de l'avance",
      250_000,
      [reparations(300_000)],
      [-50_000, 0, 250_000],
      [
        ["Caution reçue", "Sortie", 200_000],
        ["Loyer encaissé", "Sortie", 50_000],
        ["Travaux & Réparations", "Entrée", 250_000],
      ],
    ],
    [
      "impayé puis réparations sous le dépôt",
      100_000,
      [reparations(60_000)],
      [40_000, 100_000, 60_000],
      [
        ["Caution reçue", "Sortie", 200_000],
        ["Loyer encaissé", "Entrée", 100_000],
        ["Travaux & Réparations", "Entrée", 60_000],
      ],
    ],
    [
      "impayé couvert d'abord, réparations pour le reste",
      100_000,
      [reparations(150_000), { libelle: "Ménage", montant: 10_000, nature: "autre" as const }],
      [-60_000, 100_000, 100_000],
      [
        ["Caution reçue", "Sortie", 200_000],
        ["Loyer encaissé", "Entrée", 100_000],
        ["Travaux & Réparations", "Entrée", 100_000],
      ],
    ],
  ])("clôture qui comptabilise : %s", (_cas, paye, autres, [solde, loyers, repar], ecritures) => {
    const mouvements = [depot(200_000), paiement(quittances[0], paye, "05/10/2026")];
    const p = proposerCloture(bail, quittances, mouvements, "30/11/2026");
    const v = verifierCloture(
      bail,
      { dateSortie: "30/11/2026", retenues: [...p.retenues, ...autres] },
      { ...p, devise: "FCFA" },
    );
    if (!v.ok) throw new Error(v.erreur);
    const s = v.cloture.solde;
    expect([s.solde, s.loyersRetenus, s.reparationsRetenues]).toEqual([solde, loyers, repar]);
    expect(v.cloture.mouvements.map((m) => [m.categorie_flux, m.type_mouvement, m.montant_mvt])).toEqual(
      ecritures,
    );
    // Every record of the closing on the lease and its day, with its own id that a second run rewrites.
    for (const m of v.cloture.mouvements)
      expect([m.numero_bail, m.date_mvt, String(m.id)]).toEqual([
        "BAI-2026-0042",
        "30/11/2026",
        expect.stringMatching(/^cloture-.*b-42$/),
      ]);
    expect(new Set(v.cloture.mouvements.map((m) => m.id)).size).toBe(v.cloture.mouvements.length);
    // The lease's account ends settled: the advance refunded clears its credit, the rent kept its arrears.
    const apres = compteDuBail(
      "BAI-2026-0042",
      indexerComptes(quittances, [...mouvements, ...v.cloture.mouvements]),
      "2026-12-01",
    );
    expect([apres.duAujourdhui, apres.solde]).toEqual([0, 0]);
    if (p.avance > 0)
      expect(apres.lignes.at(-1)).toEqual({
        date: "30/11/2026",
        libelle: "Avance restituée au locataire",
        mode: "Espèces",
        du: 50_000,
        paye: 0,
        solde: 0,
      });
  });

  it.each([
    [{ dateSortie: "31/02/2026", retenues: [] }, "date"],
    [
      { dateSortie: "31/08/2026", retenues: [] },
      "La date de sortie ne peut précéder le début du bail (01/09/2026).",
    ],
    [
      { dateSortie: "30/11/2026", retenues: [{ ...travaux, libelle: " " }] },
      "Donnez un libellé à la retenue n° 1.",
    ],
    [
      { dateSortie: "30/11/2026", retenues: [{ ...travaux, montant: -5 }] },
      "Le montant de la retenue « Peinture du studio » doit être un entier supérieur à zéro.",
    ],
  ])("saisie refusée avec un message clair : %j", (saisie, message) => {
    const v = verifierCloture(bail, saisie, { depot: 0, avance: 0, devise: "FCFA" });
    expect(v.ok).toBe(false);
    if (!v.ok) expect(v.erreur).toContain(message);
    const fini = verifierCloture({ ...bail, statut: "Terminé" }, saisie, {
      depot: 0,
      avance: 0,
      devise: "FCFA",
    });
    expect(fini).toEqual({ ok: false, erreur: "Ce bail est déjà terminé." });
  });
});

describe("bail passé « Terminé » à la main", () => {
  it("son dépôt encore détenu, il se clôture encore, une fois", () => {
    // Set "Terminé" in its form, the lease had no way left to give its deposit back.
    const fini = { ...bail, statut: "Terminé" };
    const avant = [depot(200_000)];
    expect(cloturable(fini, depotDetenu("BAI-2026-0042", [], avant))).toBe(true);
    const p = proposerCloture(fini, [], avant, "30/11/2026");
    const v = verifierCloture(fini, { dateSortie: "30/11/2026", retenues: [] }, { ...p, devise: "FCFA" });
    if (!v.ok) throw new Error(v.erreur);
    expect(v.cloture.solde.solde).toBe(200_000);
    const apres = [...avant, ...v.cloture.mouvements];
    expect(cloturable(fini, depotDetenu("BAI-2026-0042", [], apres))).toBe(false);
    expect(cloturable({ ...bail, statut: "En cours" }, 0)).toBe(true);
  });
});

describe("quittances dues après la sortie", () => {
  // December prepared ahead; the tenant leaves on 30 November.
  const decembre = quittance("0003", "Décembre 2026", "05/12/2026");
  const annulee = { ...quittance("0004", "Janvier 2027", "05/01/2027"), statut: "Annulée" };
  const autreBail = { ...quittance("0005", "Décembre 2026", "05/12/2026"), numero_bail: "BAI-AUTRE" };
  const toutes = [...quittances, decembre, annulee, autreBail];

  it.each([
    [
      "la veille de son échéance, la clôture est refusée",
      "04/12/2026",
      ["LOC-2026-0003 (Décembre 2026)"],
      "La quittance LOC-2026-0003 (Décembre 2026) est due après la date de sortie : supprimez-la, ou choisissez une date de sortie à partir de son échéance.",
    ],
    ["le jour de son échéance, elle fait partie du solde", "05/12/2026", [], null],
  ])("%s", (_cas, dateSortie, apresSortie, erreur) => {
    // Left as it was, the lease once over would show its tenant late for a month he did not stay.
    const p = proposerCloture(bail, toutes, [depot(200_000)], dateSortie);
    expect(p.apresSortie).toEqual(apresSortie);
    const v = verifierCloture(bail, { dateSortie, retenues: p.retenues }, { ...p, devise: "FCFA" });
    expect(v.ok ? null : v.erreur).toBe(erreur);
  });

  it("nomme chacune quand il y en a plusieurs", () => {
    const janvier = quittance("0006", "Janvier 2027", "05/01/2027");
    const p = proposerCloture(bail, [...toutes, janvier], [], "30/11/2026");
    expect(messageApresSortie(p.apresSortie)).toBe(
      "Les quittances LOC-2026-0003 (Décembre 2026), LOC-2026-0006 (Janvier 2027) sont dues après la date de sortie : supprimez-les, ou choisissez une date de sortie à partir de leur échéance.",
    );
  });
});

describe("formulaire du bail face à ses quittances", () => {
  // December prepared ahead, its deposit paid: what an edit of the lease may no longer change.
  const decembre = quittance("0003", "Décembre 2026", "05/12/2026");
  const toutes = [...quittances, decembre];
  const mouvements = [depot(200_000)];
  const fin = (date_fin: string) => ({ ...bail, date_fin });
  const decembreDu =
    "La quittance LOC-2026-0003 (Décembre 2026) est due après la fin du bail : supprimez-la, ou choisissez une fin du bail à partir de son échéance.";
  const numeroFige =
    "Des quittances ou des paiements portent le n° BAI-2026-0042 : ce numéro de bail ne peut plus changer.";

  it.each([
    [
      "une fin avant une quittance préparée",
      fin("30/11/2026"),
      bail,
      toutes,
      mouvements,
      { date_fin: decembreDu },
    ],
    ["une fin le jour de sa dernière échéance", fin("05/12/2026"), bail, toutes, mouvements, {}],
    [
      "une fin déjà enregistrée, le bail modifié ailleurs",
      fin("30/11/2026"),
      fin("30/11/2026"),
      toutes,
      [],
      {},
    ],
    ["la fin effacée", fin(""), fin("30/11/2026"), toutes, [], {}],
    ["un nouveau bail", { ...bail, date_fin: "01/01/2026" }, undefined, toutes, mouvements, {}],
    [
      "un numéro changé que ses quittances portent",
      { ...bail, numero_bail: "BAI-2026-0043" },
      bail,
      toutes,
      [],
      { numero_bail: numeroFige },
    ],
    [
      "un numéro changé que son dépôt seul porte",
      { ...bail, numero_bail: "BAI-2026-0043" },
      bail,
      [],
      mouvements,
      { numero_bail: numeroFige },
    ],
    [
      "un numéro changé que rien ne porte encore",
      { ...bail, numero_bail: "BAI-2026-0043" },
      bail,
      [],
      [],
      {},
    ],
    [
      "les quittances d'un autre bail ne comptent pas",
      { ...bail, numero_bail: "BAI-2026-0043", date_fin: "01/10/2026" },
      bail,
      toutes.map((q) => ({ ...q, numero_bail: "BAI-AUTRE" })),
      [],
      {},
    ],
  ])("%s", (_cas, valeurs, stocke, qs, mvts, attendu) => {
    expect(controlesBailEnregistre(valeurs, stocke, qs, mvts)).toEqual(attendu);
  });
});

describe("lettre « Solde de tout compte »", { timeout: 60_000 }, () => {
  const dossier = mkdtempSync(join(tmpdir(), "vantro-solde-"));
  afterAll(() => rmSync(dossier, { recursive: true, force: true }));

  it("bail, dépôt, chaque retenue, résultat en chiffres et en lettres, deux signatures", async () => {
    const v = verifierCloture(
      bail,
      {
        dateSortie: "30/11/2026",
        retenues: [{ libelle: "Loyers impayés", montant: 100_000, nature: "loyers" }, travaux],
      },
      { depot: 200_000, avance: 0, devise: "FCFA" },
    );
    if (!v.ok) throw new Error(v.erreur);
    const base64 = await produirePdfDepuis((l) =>
      definitionSoldeToutCompte(
        bail,
        v.cloture,
        {
          code_bien: "KLV-2026-002",
          designation_bien: "Résidence Les Palmiers",
          adresse_quartier: "Moungali",
        },
        { nomOrganisme: "SCI Les Palmiers", signataireNom: "Jean Malonga", villeSignature: "Brazzaville" },
        "30/11/2026",
        l,
      ),
    );
    const chemin = join(dossier, "solde.pdf");
    writeFileSync(chemin, Buffer.from(base64, "base64"));
    execFileSync("qpdf", ["--check", chemin]);
    const texte = execFileSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" }).replace(
      /\s+/g,
      " ",
    );
    for (const attendu of [
      "SOLDE DE TOUT COMPTE",
      "BAI-2026-0042 — du 01/09/2026 au 30/11/2026",
      "Rodrigue Nkounkou",
      "KLV-2026-002 — Résidence Les Palmiers, Moungali",
      "Dépôt de garantie détenu 200 000 FCFA",
      "Retenue : Loyers impayés − 100 000 FCFA",
      "Retenue : Peinture du studio (travaux TRA-2026-0815) − 60 000 FCFA",
      "Montant à restituer au locataire 40 000 FCFA",
      "Montant à restituer au locataire : 40 000 FCFA (quarante mille francs CFA).",
      "Fait à Brazzaville, le 30/11/2026",
      "Le bailleur Le locataire",
      "Jean Malonga Rodrigue Nkounkou",
    ])
      expect(texte).toContain(attendu);
  });
});
