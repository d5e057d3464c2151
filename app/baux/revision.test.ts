// Rent revision: the clause's next date and amount, the months billed before and after it, the deadlines of
// the dashboard, and the tenant's letter read back by pdftotext.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Mois, ValeursFiche } from "../core";
import { produirePdfDepuis } from "../documents";
import {
  dateApresAns,
  definitionAvisRevision,
  derniereRevision,
  preparerMoisBaux,
  prochaineRevision,
  revisionAVenir,
  verifierRevision,
} from ".";

const bail = (v: ValeursFiche = {}): ValeursFiche => ({
  id: "b1",
  numero_bail: "BAI-1",
  code_bien: "KLV-002",
  lot: "S1",
  locataire_nom: "Grâce Mabiala",
  telephone: "+242 06 612 34 58",
  date_debut: "01/03/2025",
  loyer_mensuel: 100_000,
  charges_mensuelles: 10_000,
  jour_echeance: 5,
  statut: "En cours",
  ...v,
});
const tousLesDeuxAns = { revision_type: "Pourcentage périodique", revision_taux: 5, revision_periode: 2 };
const aDate = {
  revision_type: "Nouveau montant à une date",
  revision_date: "01/01/2027",
  revision_montant: 120_000,
};

/** Applies the lease's next revision as the dialog does, with the clause's date and amount. */
function appliquer(b: ValeursFiche): ValeursFiche {
  const r = prochaineRevision(b);
  if (!r) throw new Error("aucune révision");
  const v = verifierRevision(b, { date: r.date, nouveauLoyer: r.nouveauLoyer, clause: r.clause });
  if (!v.ok) throw new Error(v.erreur);
  return { ...b, ...v.bail };
}

describe("révision du loyer", () => {
  it.each<[string, ValeursFiche, [string, number, number] | null, [string, number] | null]>([
    ["5 % tous les 2 ans", tousLesDeuxAns, ["01/03/2027", 100_000, 105_000], ["01/03/2029", 110_250]],
    ["nouveau montant à une date", aDate, ["01/01/2027", 100_000, 120_000], null],
    ["sans clause", {}, null, null],
    ["clause au-delà de la fin du bail", { ...tousLesDeuxAns, date_fin: "28/02/2027" }, null, null],
    ["bail terminé", { ...aDate, statut: "Terminé" }, null, null],
    ["taux nul", { ...tousLesDeuxAns, revision_taux: 0 }, null, null],
  ])("%s : prochaine révision, puis la suivante une fois appliquée", (_cas, clause, prochaine, suivante) => {
    const b = bail(clause);
    const r = prochaineRevision(b);
    expect(r && [r.date, r.ancienLoyer, r.nouveauLoyer]).toEqual(prochaine);
    if (!r) return;
    const apres = appliquer(b);
    expect([apres.loyer_mensuel, apres.loyer_precedent, apres.revision_appliquee]).toEqual([
      r.nouveauLoyer,
      100_000,
      r.date,
    ]);
    const s = prochaineRevision(apres);
    expect(s && [s.date, s.nouveauLoyer]).toEqual(suivante);
  });

  it("annoncée 60 jours avant sa date, et après tant qu'elle n'est pas appliquée", () => {
    const b = bail(tousLesDeuxAns);
    expect(revisionAVenir(b, "2026-12-30")).toBeNull();
    expect(revisionAVenir(b, "2026-12-31")?.date).toBe("01/03/2027");
    expect(revisionAVenir(b, "2027-04-15")?.date).toBe("01/03/2027");
    expect(revisionAVenir(appliquer(b), "2027-04-15")).toBeNull();
    expect([dateApresAns("29/02/2024", 2), dateApresAns("29/02/2024", 4)]).toEqual([
      "28/02/2026",
      "29/02/2028",
    ]);
  });

  it("une quittance préparée avant la date garde l'ancien loyer, après elle prend le nouveau", () => {
    const revise = appliquer(bail(tousLesDeuxAns));
    const preparer = (m: Mois, b: ValeursFiche) => preparerMoisBaux([b], [], [], m).aCreer[0].prix_unitaire;
    expect(preparer({ annee: 2027, mois: 2 }, bail(tousLesDeuxAns))).toBe(110_000);
    // Applied in January, ahead of its date: February still bills the old rent, March the new one.
    expect(preparer({ annee: 2027, mois: 2 }, revise)).toBe(110_000);
    expect(preparer({ annee: 2027, mois: 3 }, revise)).toBe(115_000);
    // A revision from the 10th leaves a due date on the 5th of that month at the old rent.
    const auDix = verifierRevision(bail(), { date: "10/03/2027", nouveauLoyer: 105_000 });
    if (!auDix.ok) throw new Error(auDix.erreur);
    expect(preparer({ annee: 2027, mois: 3 }, bail(auDix.bail))).toBe(110_000);
    expect(preparer({ annee: 2027, mois: 4 }, bail(auDix.bail))).toBe(115_000);
  });

  it.each<[ValeursFiche, { date: string; nouveauLoyer: number | "" }, string]>([
    [{}, { date: "2027-03-01", nouveauLoyer: 105_000 }, "Saisissez la date d'effet au format JJ/MM/AAAA."],
    [{}, { date: "01/03/2027", nouveauLoyer: "" }, "Saisissez un nouveau loyer entier supérieur à zéro."],
    [
      {},
      { date: "01/03/2025", nouveauLoyer: 105_000 },
      "La révision doit prendre effet après le début du bail (01/03/2025).",
    ],
    [
      { revision_appliquee: "01/03/2027" },
      { date: "01/02/2027", nouveauLoyer: 105_000 },
      "Une révision est déjà appliquée au 01/03/2027 : la suivante doit venir après.",
    ],
  ])("refusée avec un message clair : %j %j", (v, saisie, erreur) => {
    expect(verifierRevision(bail(v), saisie)).toEqual({ ok: false, erreur });
  });
});

describe("lettre « Avis de révision du loyer »", { timeout: 60_000 }, () => {
  const dossier = mkdtempSync(join(tmpdir(), "vantro-revision-"));
  afterAll(() => rmSync(dossier, { recursive: true, force: true }));

  it("le bail, l'ancien et le nouveau loyer, la date d'effet, le montant en lettres et la signature", async () => {
    const b = appliquer(bail(tousLesDeuxAns));
    const avis = derniereRevision(b);
    if (!avis) throw new Error("aucune révision");
    const base64 = await produirePdfDepuis((l) =>
      definitionAvisRevision(
        b,
        avis,
        { code_bien: "KLV-002", designation_bien: "Résidence Les Palmiers", adresse_quartier: "Moungali" },
        { nomOrganisme: "SCI Les Palmiers", signataireNom: "Jean Malonga", villeSignature: "Brazzaville" },
        "02/01/2027",
        l,
      ),
    );
    const chemin = join(dossier, "avis.pdf");
    writeFileSync(chemin, Buffer.from(base64, "base64"));
    execFileSync("qpdf", ["--check", chemin]);
    const texte = execFileSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" }).replace(
      /\s+/g,
      " ",
    );
    for (const attendu of [
      "AVIS DE RÉVISION DU LOYER",
      "BAI-1 — depuis le 01/03/2025",
      "Grâce Mabiala",
      "KLV-002 — Résidence Les Palmiers, Moungali",
      "Conformément à la clause de révision de votre bail (révision de 5 % tous les 2 ans à compter du 01/03/2025)",
      "passe de 100 000 FCFA à 105 000 FCFA (cent cinq mille francs CFA) à compter de l'échéance du 01/03/2027.",
      "Loyer mensuel actuel 100 000 FCFA",
      "Nouveau loyer mensuel 105 000 FCFA",
      "Nouveau total mensuel 115 000 FCFA",
      "Fait à Brazzaville, le 02/01/2027",
      "Jean Malonga",
    ])
      expect(texte).toContain(attendu);
  });
});
