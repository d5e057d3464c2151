import type { Mois, ValeursFiche } from "../core";
import {
  bailCourtDansMois,
  bauxDepuisQuittances,
  compteDuBail,
  echeanceDuBail,
  especesDetenues,
  indexerComptes,
  preparerMoisBaux,
  quittancesAvecPaiements,
  raisonMoisVide,
  retardsParBail,
  texteRelanceBail,
  verifierDepot,
  verifierPaiement,
  verifierRemise,
} from ".";

const bail = (v: ValeursFiche = {}): ValeursFiche => ({
  id: "b1",
  numero_bail: "BAI-1",
  code_bien: "KLV-002",
  lot: "S1",
  locataire_nom: "Grâce Mabiala",
  telephone: "+242 06 612 34 58",
  date_debut: "01/01/2026",
  loyer_mensuel: 90000,
  charges_mensuelles: 10000,
  jour_echeance: 5,
  mode_paiement: "MTN Mobile Money",
  statut: "En cours",
  ...v,
});
const mois = (annee: number, m: number): Mois => ({ annee, mois: m });

describe("baux courant dans un mois", () => {
  it.each<[string, ValeursFiche, Mois, boolean]>([
    ["commencé le dernier jour du mois", { date_debut: "31/01/2026" }, mois(2026, 1), true],
    ["commencé le lendemain du dernier jour", { date_debut: "01/02/2026" }, mois(2026, 1), false],
    ["fini le premier jour du mois", { date_fin: "01/03/2026" }, mois(2026, 3), true],
    ["fini la veille du premier jour", { date_fin: "28/02/2026" }, mois(2026, 3), false],
    ["sans fin, des années après", {}, mois(2031, 7), true],
    ["en « Préavis »", { statut: "Préavis", date_fin: "31/03/2026" }, mois(2026, 3), true],
    ["« Terminé » même dans ses dates", { statut: "Terminé" }, mois(2026, 3), false],
    ["sans date de début lisible", { date_debut: "2026-01-01" }, mois(2026, 3), false],
  ])("%s", (_cas, v, m, attendu) => {
    expect(bailCourtDansMois(bail(v), m)).toBe(attendu);
  });

  it.each<[number | string, Mois, string]>([
    [31, mois(2026, 2), "28/02/2026"],
    [31, mois(2028, 2), "29/02/2028"],
    [31, mois(2026, 4), "30/04/2026"],
    [5, mois(2026, 2), "05/02/2026"],
    [45, mois(2026, 1), "31/01/2026"],
    ["", mois(2026, 1), "01/01/2026"],
  ])("jour d'échéance %j en %j → %s", (jour, m, attendu) => {
    expect(echeanceDuBail(bail({ jour_echeance: jour }), m)).toBe(attendu);
  });

  // A lease that starts after its due day: its first month is due on its start, the next ones on the day.
  it.each<[string, number, Mois, string]>([
    ["20/03/2026", 5, mois(2026, 3), "20/03/2026"],
    ["20/03/2026", 5, mois(2026, 4), "05/04/2026"],
    ["03/03/2026", 5, mois(2026, 3), "05/03/2026"],
    ["05/03/2026", 5, mois(2026, 3), "05/03/2026"],
    ["29/02/2028", 31, mois(2028, 2), "29/02/2028"],
    // Not running yet in that month: the day itself.
    ["20/05/2026", 5, mois(2026, 3), "05/03/2026"],
  ])("bail commencé le %s, échéance le %i, en %j → %s", (debut, jour, m, attendu) => {
    expect(echeanceDuBail(bail({ date_debut: debut, jour_echeance: jour }), m)).toBe(attendu);
  });
});

/** A payment as "Encaisser" records it on a receipt. */
function paiement(quittance: ValeursFiche, montant: number, date: string, id: string, mode = "Espèces") {
  const v = verifierPaiement(
    quittance,
    { montant, date, mode, referenceTransaction: "" },
    { id, collecteur: "awa", reste: Infinity, devise: "FCFA" },
  );
  if (!v.ok) throw new Error("paiement refusé");
  return v.mouvement;
}

/** Prepares months one after another, with the payments made before each month. */
function derouler(baux: ValeursFiche[], etapes: { m: Mois; payer?: [number, string][] }[]) {
  const quittances: ValeursFiche[] = [];
  const mouvements: ValeursFiche[] = [];
  const preparations = [];
  for (const etape of etapes) {
    const p = preparerMoisBaux(baux, quittances, mouvements, etape.m, new Date(2026, 0, 2));
    preparations.push(p);
    quittances.push(...p.aCreer);
    for (const [montant, date] of etape.payer ?? [])
      mouvements.push(paiement(p.aCreer[0], montant, date, `p-${mouvements.length}`));
  }
  return { quittances, mouvements, preparations };
}

describe("compte du bail", () => {
  const jan = mois(2026, 1);
  const suite = (n: number) => Array.from({ length: n }, (_, i) => mois(2026, i + 1));

  it.each<[string, [number, string][], { solde: number; statut: string; reste: number }]>([
    ["payé exactement", [[100000, "05/01/2026"]], { solde: 0, statut: "Payé", reste: 0 }],
    ["payé en partie", [[60000, "06/01/2026"]], { solde: 40000, statut: "Partiel", reste: 40000 }],
    [
      "payé en deux fois",
      [
        [30000, "03/01/2026"],
        [70000, "20/01/2026"],
      ],
      { solde: 0, statut: "Payé", reste: 0 },
    ],
    ["rien payé", [], { solde: 100000, statut: "À encaisser", reste: 100000 }],
  ])("%s", (_cas, payer, attendu) => {
    const { quittances, mouvements } = derouler([bail()], [{ m: jan, payer }]);
    const compte = compteDuBail("BAI-1", indexerComptes(quittances, mouvements), "2026-02-01");
    expect(compte.solde).toBe(attendu.solde);
    const [q] = quittancesAvecPaiements(quittances, mouvements, "2026-02-01");
    expect([q.statut, q.reste_a_payer]).toEqual([attendu.statut, attendu.reste]);
  });

  it("une avance de trois mois règle les trois préparations suivantes, puis le quatrième mois est dû", () => {
    const { quittances, mouvements, preparations } = derouler(
      [bail()],
      [
        { m: jan, payer: [[400000, "04/01/2026"]] },
        ...suite(5)
          .slice(1)
          .map((m) => ({ m })),
      ],
    );
    expect(preparations.map((p) => p.reglements.map((r) => r.montant))).toEqual([
      [],
      [100000],
      [100000],
      [100000],
      [],
    ]);
    expect(preparations.map((p) => p.aCreer[0].solde_anterieur)).toEqual([0, -300000, -200000, -100000, 0]);
    const derivees = quittancesAvecPaiements(quittances, mouvements, "2026-05-31");
    expect(derivees.map((q) => [q.montant_verse, q.statut])).toEqual([
      [100000, "Payé"],
      [100000, "Payé"],
      [100000, "Payé"],
      [100000, "Payé"],
      [0, "À encaisser"],
    ]);
    expect(compteDuBail("BAI-1", indexerComptes(quittances, mouvements), "2026-05-31").duAujourdhui).toBe(
      100000,
    );
  });

  it("reporte l'arriéré sur la quittance suivante et relance sur le total, depuis la plus ancienne échéance", () => {
    const { quittances, mouvements, preparations } = derouler(
      [bail()],
      [{ m: jan, payer: [[60000, "06/01/2026"]] }, { m: mois(2026, 2) }],
    );
    expect(preparations[1].aCreer[0].solde_anterieur).toBe(40000);
    const index = indexerComptes(quittances, mouvements);
    const [retard] = retardsParBail([bail()], index, "2026-02-10");
    expect([retard.compte.duAujourdhui, retard.compte.plusAncienneEcheance, retard.joursRetard]).toEqual([
      140000,
      "05/01/2026",
      36,
    ]);
    const texte = texteRelanceBail(bail(), retard.compte, undefined, { devise: "FCFA" });
    expect(texte).toContain("il reste 140 000 FCFA à payer (cent quarante mille francs CFA)");
    expect(texte).toContain("depuis l'échéance du 05/01/2026");
    // Not yet due: February's receipt is owed only from its due date.
    expect(retardsParBail([bail()], index, "2026-02-04")[0].compte.duAujourdhui).toBe(40000);
  });

  it("un paiement de l'arriéré sur la quittance suivante solde d'abord la plus ancienne", () => {
    const { quittances, mouvements } = derouler(
      [bail()],
      [
        { m: jan, payer: [[60000, "06/01/2026"]] },
        { m: mois(2026, 2), payer: [[140000, "12/02/2026"]] },
      ],
    );
    expect(quittancesAvecPaiements(quittances, mouvements, "2026-02-12").map((q) => q.statut)).toEqual([
      "Payé",
      "Payé",
    ]);
  });

  it("un paiement fait le 12/12 pour novembre compte à sa propre date", () => {
    const { quittances, mouvements } = derouler([bail()], [{ m: mois(2026, 11) }, { m: mois(2026, 12) }]);
    mouvements.push(paiement(quittances[0], 100000, "12/12/2026", "tardif"));
    const compte = compteDuBail("BAI-1", indexerComptes(quittances, mouvements), "2026-12-31");
    expect(compte.lignes.map((l) => [l.date, l.du, l.paye, l.solde])).toEqual([
      ["05/11/2026", 100000, 0, 100000],
      ["05/12/2026", 100000, 0, 200000],
      ["12/12/2026", 0, 100000, 100000],
    ]);
    expect(mouvements[0].date_mvt).toBe("12/12/2026");
  });

  it("laisse les cautions hors du compte : ni dû, ni payé", () => {
    const { quittances, mouvements } = derouler([bail()], [{ m: jan, payer: [[100000, "05/01/2026"]] }]);
    quittances.push({
      id: "caution",
      numero_bail: "BAI-1",
      quantite: 2,
      prix_unitaire: 90000,
      montant_verse: 180000,
      statut: "Caution réglée",
      periode_loyer: "Janvier 2026",
    });
    expect(compteDuBail("BAI-1", indexerComptes(quittances, mouvements), "2026-02-01")).toMatchObject({
      du: 100000,
      paye: 100000,
      solde: 0,
    });
  });
});

describe("préparation du mois par bail", () => {
  it("une quittance par bail courant, jamais deux pour un bail et un mois, numérotée à l'année du mois", () => {
    const baux = [
      bail(),
      bail({ id: "b2", numero_bail: "BAI-2", lot: "S2", jour_echeance: 31, loyer_mensuel: 150000 }),
      bail({ id: "b3", numero_bail: "BAI-3", statut: "Terminé" }),
      bail({ id: "b4", numero_bail: "BAI-4", date_debut: "01/03/2027" }),
    ];
    const fevrier = mois(2027, 2);
    const p = preparerMoisBaux(baux, [], [], fevrier, new Date(2026, 11, 20));
    expect(
      p.aCreer.map((q) => [q.numero_bail, q.lot, q.date_echeance, q.prix_unitaire, q.mode_habituel]),
    ).toEqual([
      ["BAI-1", "S1", "05/02/2027", 100000, "MTN Mobile Money"],
      ["BAI-2", "S2", "28/02/2027", 160000, "MTN Mobile Money"],
    ]);
    for (const q of p.aCreer) expect(q.reference_loyer).toMatch(/^LOC-2027-\d{4}$/);
    expect(new Set(p.aCreer.map((q) => q.reference_loyer)).size).toBe(2);
    // Prepared again, or on a device where one receipt already exists under another number: nothing twice.
    const encore = preparerMoisBaux(baux, p.aCreer, [], fevrier);
    expect([encore.aCreer.length, encore.dejaQuittances.length]).toEqual([0, 2]);
    expect(raisonMoisVide(encore)).toBe("Chaque bail en cours a déjà sa quittance pour Février 2027.");
    const autre = { ...p.aCreer[0], id: "ailleurs", reference_loyer: "LOC-2027-9999" };
    expect(preparerMoisBaux(baux, [autre], [], fevrier).aCreer.map((q) => q.numero_bail)).toEqual(["BAI-2"]);
  });

  it("un premier mois sans bail dit pourquoi", () => {
    expect(raisonMoisVide(preparerMoisBaux([], [], [], mois(2026, 12)))).toMatch(
      /^Aucun bail n'est enregistré : .*Créez les baux depuis les quittances/,
    );
    expect(raisonMoisVide(preparerMoisBaux([bail({ statut: "Terminé" })], [], [], mois(2026, 12)))).toBe(
      "Aucun bail ne court en Décembre 2026 (début après le mois, fin avant le mois ou bail « Terminé »).",
    );
  });
});

describe("baux créés depuis les quittances", () => {
  const q = (v: ValeursFiche): ValeursFiche => ({
    quantite: 1,
    prix_unitaire: 110000,
    montant_verse: 0,
    statut: "Payé",
    telephone: "06",
    ...v,
  });

  it("deux locataires du même nom sur deux biens restent deux baux ; une caution ne clôt rien", () => {
    const quittances = [
      q({
        id: "1",
        code_bien: "B1",
        locataire_nom: "Jean Mavoungou",
        periode_loyer: "Octobre 2026",
        date_echeance: "05/10/2026",
      }),
      q({
        id: "2",
        code_bien: "B1",
        locataire_nom: " jean mavoungou ",
        periode_loyer: "Novembre 2026",
        date_echeance: "07/11/2026",
        prix_unitaire: 120000,
      }),
      q({
        id: "3",
        code_bien: "B2",
        locataire_nom: "Jean Mavoungou",
        periode_loyer: "Novembre 2026",
        date_echeance: "10/11/2026",
      }),
      q({
        id: "4",
        code_bien: "B2",
        locataire_nom: "Jean Mavoungou",
        periode_loyer: "Décembre 2026",
        statut: "Caution réglée",
        montant_verse: 180000,
        prix_unitaire: 180000,
      }),
      q({ id: "5", code_bien: "B3", locataire_nom: "Déjà lié", numero_bail: "BAI-9" }),
    ];
    const propositions = bauxDepuisQuittances(
      quittances,
      [bail({ numero_bail: "BAI-9" })],
      new Date(2026, 11, 13),
    );
    expect(
      propositions.map((p) => [
        p.bail.code_bien,
        p.bail.date_debut,
        p.bail.loyer_mensuel,
        p.bail.jour_echeance,
        p.bail.depot_garantie,
        p.bail.statut,
        p.quittances,
      ]),
    ).toEqual([
      ["B1", "01/10/2026", 120000, 7, undefined, "En cours", ["1", "2"]],
      ["B2", "01/11/2026", 110000, 10, 180000, "En cours", ["3", "4"]],
    ]);
    expect(new Set(propositions.map((p) => p.bail.numero_bail)).size).toBe(2);
  });

  it("propose à nouveau le bail d'une quittance dont le bail n'existe plus, sous son numéro s'il est seul", () => {
    const quittances = [
      q({
        id: "1",
        code_bien: "B1",
        locataire_nom: "Awa",
        numero_bail: "BAI-7",
        date_echeance: "05/10/2026",
      }),
      q({
        id: "2",
        code_bien: "B1",
        locataire_nom: "Awa",
        numero_bail: "BAI-7",
        date_echeance: "05/11/2026",
      }),
      // One number named by two tenancies: neither may have it.
      q({ id: "3", code_bien: "B2", locataire_nom: "Paul", numero_bail: "BAI-8" }),
      q({ id: "4", code_bien: "B3", locataire_nom: "Marie", numero_bail: "BAI-8" }),
      // Still held by its lease.
      q({ id: "5", code_bien: "B4", locataire_nom: "Jean", numero_bail: "BAI-1" }),
    ];
    const propositions = bauxDepuisQuittances(quittances, [bail()], new Date(2026, 11, 13));
    expect(propositions.map((p) => [p.bail.code_bien, p.quittances])).toEqual([
      ["B1", ["1", "2"]],
      ["B2", ["3"]],
      ["B3", ["4"]],
    ]);
    const [awa, paul, marie] = propositions.map((p) => p.bail.numero_bail);
    expect(awa).toBe("BAI-7");
    expect([paul, marie]).toEqual([
      expect.stringMatching(/^BAI-2026-\d{4}$/),
      expect.stringMatching(/^BAI-2026-\d{4}$/),
    ]);
    expect(paul).not.toBe(marie);
  });
});

describe("espèces détenues", () => {
  it("encaissé en espèces moins remis, par collaborateur ; une remise au-delà est refusée", () => {
    const quittance = {
      id: "q1",
      numero_bail: "BAI-1",
      reference_loyer: "LOC-1",
      periode_loyer: "Janvier 2026",
    };
    const mouvements = [
      paiement(quittance, 50000, "05/01/2026", "a"),
      paiement(quittance, 30000, "06/01/2026", "b", "Airtel Money"),
    ];
    const remise = verifierRemise(
      { collaborateur: "awa", montant: 20000, date: "07/01/2026" },
      { id: "r1", detenu: 50000, devise: "FCFA", utilisateur: "proprietaire" },
    );
    if (!remise.ok) throw new Error(remise.erreur);
    mouvements.push(remise.mouvement);
    expect(especesDetenues(mouvements)).toEqual([
      { collaborateur: "awa", encaisse: 50000, remis: 20000, detenu: 30000 },
    ]);
    expect(
      verifierRemise(
        { collaborateur: "awa", montant: 40000, date: "07/01/2026" },
        { id: "r2", detenu: 30000, devise: "FCFA", utilisateur: "proprietaire" },
      ),
    ).toEqual({ ok: false, erreur: "awa ne détient que 30 000 FCFA en espèces." });
  });

  // A deposit collected by a collaborator is cash in hand as a rent is. Each row: the deposit's mode and what
  // becomes of it, then what "awa" collected and holds after a rent of 50 000 in cash and a handover of 20 000.
  it.each<[string, ValeursFiche, [number, number]]>([
    ["dépôt en espèces", {}, [250_000, 230_000]],
    ["dépôt par virement", { mode_paiement: "Virement bancaire" }, [50_000, 30_000]],
    ["dépôt annulé", { statut: "Annulée" }, [50_000, 30_000]],
    ["dépôt prévu, pas encore reçu", { statut: "Prévu" }, [50_000, 30_000]],
    ["dépôt en formation", { est_formation: true }, [50_000, 30_000]],
  ])("espèces détenues avec un dépôt de garantie : %s", (_cas, modif, [encaisse, detenu]) => {
    const recu = verifierDepot(
      bail(),
      { montant: 200_000, date: "02/01/2026", mode: "Espèces" },
      { id: "d1", collecteur: "awa" },
    );
    if (!recu.ok) throw new Error(recu.erreur);
    const remise = verifierRemise(
      { collaborateur: "awa", montant: 20_000, date: "07/01/2026" },
      { id: "r1", detenu: 250_000, devise: "FCFA", utilisateur: "proprietaire" },
    );
    if (!remise.ok) throw new Error(remise.erreur);
    const mouvements = [
      { ...recu.mouvement, ...modif },
      paiement({ id: "q1", numero_bail: "BAI-1" }, 50_000, "05/01/2026", "p1"),
      remise.mouvement,
      // The deposit given back at closing is no cash anyone collected.
      { ...recu.mouvement, id: "d2", type_mouvement: "Sortie", statut: "Payé" },
    ];
    expect(especesDetenues(mouvements)).toEqual([{ collaborateur: "awa", encaisse, remis: 20_000, detenu }]);
  });

  it.each<[string, number | "", string, string]>([
    ["montant vide", "", "05/01/2026", "Saisissez un montant encaissé entier supérieur à zéro."],
    ["montant négatif", -5, "05/01/2026", "Saisissez un montant encaissé entier supérieur à zéro."],
    ["date impossible", 1000, "31/02/2026", ""],
  ])("refuse un paiement : %s", (_cas, montant, date, message) => {
    const v = verifierPaiement(
      { id: "q" },
      { montant, date, mode: "Espèces", referenceTransaction: "" },
      { id: "x", collecteur: "awa", reste: 10, devise: "FCFA" },
    );
    expect(v.ok).toBe(false);
    if (message) expect(v).toEqual({ ok: false, erreur: message });
    else expect("erreur" in v && v.erreur.length > 0).toBe(true);
  });

  // Money received is dated today at the latest, by whichever dialog records it (the clock: 14/12/2026).
  const maintenant = new Date(2026, 11, 14, 23, 30);
  const verifications: [string, (date: string) => { ok: boolean }][] = [
    [
      "La date d'encaissement",
      (date) =>
        verifierPaiement(
          { id: "q" },
          { montant: 1000, date, mode: "Espèces", referenceTransaction: "" },
          { id: "x", collecteur: "awa", reste: 1000, devise: "FCFA", maintenant },
        ),
    ],
    [
      "La date de remise",
      (date) =>
        verifierRemise(
          { collaborateur: "awa", montant: 1000, date },
          { id: "r", detenu: 1000, devise: "FCFA", utilisateur: "proprietaire", maintenant },
        ),
    ],
    [
      "La date du dépôt",
      (date) =>
        verifierDepot(
          bail(),
          { montant: 1000, date, mode: "Espèces" },
          { id: "d", collecteur: "awa", maintenant },
        ),
    ],
  ];
  it.each(verifications)("%s : aujourd'hui accepté, demain refusé", (quoi, verifier) => {
    expect(verifier("14/12/2026").ok).toBe(true);
    for (const date of ["15/12/2026", "01/01/2099"])
      expect(verifier(date)).toEqual({
        ok: false,
        erreur: `${quoi} ne peut pas être postérieure à aujourd'hui (14/12/2026).`,
      });
  });
});
