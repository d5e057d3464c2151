// Which stage is due on which day: a table of days for one lease, then a day-by-day run in which every stage
// due is sent at once, to see that none comes twice and none after the account is settled.
import type { ValeursFiche } from "../core";
import { indexerComptes } from "./compte";
import { verifierPaiement } from "./paiements";
import {
  DELAIS_DEFAUT,
  delaisDe,
  erreurDelais,
  etapesDues,
  type DelaisRelances,
  type Etape,
  type EtapeEnvoyee,
} from "./relances";
import { ACTION_ETAPE_RELANCE, etapesEnvoyees } from "./relancesEnvoi";

const bail: ValeursFiche = {
  id: "b1",
  numero_bail: "BAI-1",
  code_bien: "KLV-1",
  locataire_nom: "Grâce Mabiala",
  telephone: "+242 06 612 34 58",
  date_debut: "01/10/2026",
  loyer_mensuel: 90000,
  charges_mensuelles: 10000,
  jour_echeance: 5,
  statut: "En cours",
};

const quittance = (mois: number): ValeursFiche => ({
  id: `q${mois}`,
  numero_bail: "BAI-1",
  reference_loyer: `LOC-2026-00${mois}`,
  periode_loyer: `${mois}/2026`,
  date_echeance: `05/${mois}/2026`,
  quantite: 1,
  prix_unitaire: 100000,
  montant_verse: 0,
  statut: "À encaisser",
});

function paiement(montant: number, date: string): ValeursFiche {
  const v = verifierPaiement(
    quittance(11),
    { montant, date, mode: "Espèces", referenceTransaction: "" },
    { id: `p-${date}`, collecteur: "awa", reste: Infinity, devise: "FCFA" },
  );
  if (!v.ok) throw new Error("paiement refusé");
  return v.mouvement;
}

/** "relance@2026-11-10" (late stages), "avis:05/12/2026@2026-12-02" (a notice and its due date). */
function envoyee(t: string): EtapeEnvoyee {
  const [quoi, date] = t.split("@");
  const [etape, echeance = "05/11/2026"] = quoi.split(":");
  return { numeroBail: "BAI-1", etape: etape as Etape, date, echeance, montant: 0 };
}

function dues(
  jour: string,
  o: { envoyees?: string[]; paiements?: [number, string][]; mois?: number[]; delais?: DelaisRelances } = {},
) {
  const index = indexerComptes(
    (o.mois ?? [11]).map(quittance),
    (o.paiements ?? []).map(([m, d]) => paiement(m, d)),
  );
  return etapesDues([bail], index, (o.envoyees ?? []).map(envoyee), o.delais ?? DELAIS_DEFAUT, jour).map(
    (e) => [e.etape, e.montant, e.echeance],
  );
}

describe("étapes de relance dues, jour par jour", () => {
  it.each<[string, string, Parameters<typeof dues>[1], unknown[]]>([
    ["4 jours avant l'échéance : rien", "2026-11-01", {}, []],
    ["3 jours avant : l'avis d'échéance", "2026-11-02", {}, [["avis", 100000, "05/11/2026"]]],
    ["avis déjà envoyé : rien jusqu'à l'échéance", "2026-11-05", { envoyees: ["avis@2026-11-02"] }, []],
    ["4 jours de retard : pas encore", "2026-11-09", { envoyees: ["avis@2026-11-02"] }, []],
    ["5 jours de retard : la relance", "2026-11-10", {}, [["relance", 100000, "05/11/2026"]]],
    ["relance envoyée : rien le lendemain", "2026-11-11", { envoyees: ["relance@2026-11-10"] }, []],
    [
      "15 jours : la seconde relance",
      "2026-11-20",
      { envoyees: ["relance@2026-11-10"] },
      [["seconde", 100000, "05/11/2026"]],
    ],
    ["rien envoyé à 20 jours : la relance d'abord", "2026-11-25", {}, [["relance", 100000, "05/11/2026"]]],
    [
      "relance tardive (25/11) : la seconde attend dix jours de plus",
      "2026-12-04",
      { envoyees: ["relance@2026-11-25", "avis:05/12/2026@2026-12-02"] },
      [],
    ],
    [
      "… et vient le 05/12, avec l'avis de décembre (arriéré plus un mois non préparé)",
      "2026-12-05",
      { envoyees: ["relance@2026-11-25"] },
      [
        ["seconde", 100000, "05/11/2026"],
        ["avis", 200000, "05/12/2026"],
      ],
    ],
    [
      "30 jours : la mise en demeure",
      "2026-12-05",
      { envoyees: ["relance@2026-11-10", "seconde@2026-11-20", "avis:05/12/2026@2026-12-02"] },
      [["miseEnDemeure", 100000, "05/11/2026"]],
    ],
    [
      "tout envoyé : plus rien pour cet arriéré",
      "2026-12-20",
      {
        envoyees: [
          "relance@2026-11-10",
          "seconde@2026-11-20",
          "miseEnDemeure@2026-12-05",
          "avis:05/12/2026@2026-12-02",
        ],
      },
      [],
    ],
    [
      "un paiement partiel : la relance porte sur le reste",
      "2026-11-10",
      { paiements: [[40000, "08/11/2026"]] },
      [["relance", 60000, "05/11/2026"]],
    ],
    [
      "payé en entier après la relance : plus rien",
      "2026-11-20",
      { envoyees: ["relance@2026-11-10"], paiements: [[100000, "18/11/2026"]] },
      [],
    ],
    [
      "nouvel arriéré (décembre) après un paiement : la relance revient",
      "2026-12-10",
      {
        mois: [11, 12],
        envoyees: ["relance@2026-11-10", "avis:05/12/2026@2026-12-02"],
        paiements: [[100000, "18/11/2026"]],
      },
      [["relance", 100000, "05/12/2026"]],
    ],
    [
      "une avance qui couvre décembre : pas d'avis",
      "2026-12-03",
      { mois: [11], paiements: [[200000, "01/11/2026"]] },
      [],
    ],
    [
      "délais des paramètres (avis 7 jours avant, relance à 2 jours)",
      "2026-11-07",
      { delais: { ...DELAIS_DEFAUT, avis: 7, relance: 2 } },
      [["relance", 100000, "05/11/2026"]],
    ],
  ])("%s", (_, jour, o, attendu) => {
    expect(dues(jour, o)).toEqual(attendu);
  });

  it("envoyant chaque étape dès qu'elle est due, d'octobre à janvier : aucune deux fois, rien après le paiement", () => {
    const scenarios: { paiements: [number, string][]; attendu: string[] }[] = [
      {
        paiements: [],
        attendu: [
          "avis 05/11/2026 le 2026-11-02",
          "relance 05/11/2026 le 2026-11-10",
          "seconde 05/11/2026 le 2026-11-20",
          "avis 05/12/2026 le 2026-12-02",
          "miseEnDemeure 05/11/2026 le 2026-12-05",
        ],
      },
      {
        // November paid in full on 18/11, December before its due date: nothing late after the first reminder.
        paiements: [
          [100000, "18/11/2026"],
          [100000, "04/12/2026"],
        ],
        attendu: [
          "avis 05/11/2026 le 2026-11-02",
          "relance 05/11/2026 le 2026-11-10",
          "avis 05/12/2026 le 2026-12-02",
        ],
      },
    ];
    for (const { paiements, attendu } of scenarios) {
      const envoyees: EtapeEnvoyee[] = [];
      const journal: string[] = [];
      for (let t = Date.UTC(2026, 9, 25); t <= Date.UTC(2026, 11, 31); t += 86_400_000) {
        const jour = new Date(t).toISOString().slice(0, 10);
        // The month's receipt exists from its first day, payments from their date.
        const mois = [11, 12].filter((m) => jour >= `2026-${m}-01`);
        const faits = paiements.filter(([, d]) => jour >= d.split("/").reverse().join("-"));
        const index = indexerComptes(
          mois.map(quittance),
          faits.map(([m, d]) => paiement(m, d)),
        );
        for (const e of etapesDues([bail], index, envoyees, DELAIS_DEFAUT, jour)) {
          envoyees.push({
            numeroBail: "BAI-1",
            etape: e.etape,
            date: jour,
            echeance: e.echeance,
            montant: e.montant,
          });
          journal.push(`${e.etape} ${e.echeance} le ${jour}`);
        }
      }
      expect(journal).toEqual(attendu);
    }
  });
});

describe("délais des relances", () => {
  it.each<[string, Partial<DelaisRelances>, string | null]>([
    ["par défaut", {}, null],
    ["relance le jour de l'échéance", { relance: 0 }, "La relance vient au moins un jour après l'échéance."],
    [
      "seconde avant la relance",
      { seconde: 4 },
      "Les délais de retard vont croissant : relance, puis seconde relance, puis mise en demeure.",
    ],
    ["un délai négatif", { avis: -1 }, "Chaque délai est un nombre entier de jours, de 0 à 365."],
    [
      "un délai non entier",
      { miseEnDemeure: 30.5 },
      "Chaque délai est un nombre entier de jours, de 0 à 365.",
    ],
    ["aucun jour accordé", { accorde: 0 }, "La mise en demeure accorde au moins un jour pour payer."],
  ])("%s", (_, modif, erreur) => {
    expect(erreurDelais({ ...DELAIS_DEFAUT, ...modif })).toBe(erreur);
  });

  it("un profil sans délais, ou avec des valeurs illisibles, prend ceux par défaut", () => {
    expect(delaisDe({})).toEqual(DELAIS_DEFAUT);
    expect(delaisDe({ delaiRelance: "7", delaiSecondeRelance: 20, delaiAvisEcheance: NaN })).toEqual({
      ...DELAIS_DEFAUT,
      seconde: 20,
    });
  });

  it("relit les étapes envoyées depuis le journal, sans se tromper sur une entrée d'une autre forme", () => {
    const entree = (details: string, action = ACTION_ETAPE_RELANCE) => ({
      id: details,
      horodatage: "2026-11-10T09:00:00.000Z",
      utilisateur: "awa",
      action,
      cible: "baux_locataires:b1",
      details,
      hash_precedent: "",
      hash_courant: "",
    });
    expect(
      etapesEnvoyees([
        entree(
          JSON.stringify({
            bail: "BAI-1",
            etape: "relance",
            date: "2026-11-10",
            echeance: "05/11/2026",
            montant: 5,
          }),
        ),
        entree(JSON.stringify({ bail: "BAI-1", etape: "autre", date: "2026-11-10" })),
        entree("bail=BAI-1 reste=5"),
        entree(JSON.stringify({ bail: "BAI-1", etape: "relance", date: "2026-11-10" }), "RELANCE_LOYER"),
      ]),
    ).toEqual([
      {
        numeroBail: "BAI-1",
        etape: "relance",
        date: "2026-11-10",
        echeance: "05/11/2026",
        montant: 5,
        utilisateur: "awa",
      },
    ]);
  });
});
