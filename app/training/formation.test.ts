// Question generation, scoring and stored progress, and the help topics drawn from the catalogue.
import { beforeEach, describe, expect, it } from "vitest";
import { catalogue, moduleParId, type DefinitionModule } from "../core";
import { baseNeuve } from "../core/outils-test";
import { etapeChamps, sujetModule } from "./aide";
import {
  lireProgressions,
  MESSAGE_EVALUATION_INCOMPLETE,
  noterEvaluation,
  type Reponses,
} from "./progression";
import { questionsModule } from "./questions";
import { titreCertificat, titreDiplome } from "./titres";

beforeEach(baseNeuve);

const locations = moduleParId("module2");
const bonnes = (m: DefinitionModule) => questionsModule(m).map((q) => q.correcte);
/** The right answers of the first `n` questions, a wrong one for the others. */
const avecBonnes = (m: DefinitionModule, n: number): number[] =>
  questionsModule(m).map((q, i) => (i < n ? q.correcte : (q.correcte + 1) % 3));
const le = (j: number, h = 10) => new Date(2026, 10, j, h, 0, 0, 4821);

/** A module that has no required field and no document, with fields in a known order. */
const moduleNu: DefinitionModule = {
  ...locations,
  id: "module9",
  nom: "Essai",
  champs: ["Alpha", "Bêta", "Gamma", "Delta", "Epsilon"].map((libelle, i) => ({
    cle: `c${i}`,
    libelle,
    type: "texte" as const,
  })),
  documents: [],
};

describe("questions générées depuis le catalogue", () => {
  it.each([
    { m: moduleParId("module1"), q2: "premier champ obligatoire" },
    { m: moduleNu, q2: "premier champ, aucun n'étant obligatoire" },
  ])("q1 à q5 ($q2)", ({ m }) => {
    const qs = questionsModule(m);
    expect(qs.map((q) => q.options[q.correcte])).toEqual([
      m.objetCentral,
      (m.champs.find((c) => c.obligatoire) ?? m.champs[0]).libelle,
      m.documents[0]?.nom ?? `Document ${m.nom} A4`,
      "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
      "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
    ]);
    expect(qs[0].texte).toBe(`Quel objet métier principal gère le module « ${m.nom} » ?`);
    expect(qs.map((q) => q.correcte)).toEqual([0, 1, 1, 0, 1]);
  });

  it("q2 d'un module sans aucun champ propose « Référence »", () => {
    expect(questionsModule({ ...moduleNu, champs: [] })[1].options[1]).toBe("Référence");
  });
});

describe("noterEvaluation", () => {
  it.each([
    {
      n: 5,
      note: 20,
      etat: "reussi",
      message:
        /^Évaluation réussie pour « Locations, baux et loyers » : 20\/20 \(5\/5 bonnes réponses\)\. Certificat officiel débloqué !$/,
    },
    {
      n: 4,
      note: 16,
      etat: "reussi",
      message: /: 16\/20 \(4\/5 bonnes réponses\)\. Certificat officiel débloqué !$/,
    },
    {
      n: 3,
      note: 12,
      etat: "en_cours",
      message:
        /^Note obtenue : 12\/20 \(3\/5\)\. Le seuil requis est de 14\/20 — relisez le guide et réessayez\.$/,
    },
    { n: 0, note: 0, etat: "en_cours", message: /^Note obtenue : 0\/20 \(0\/5\)/ },
  ])("$n bonnes réponses donnent $note/20 ($etat)", async ({ n, note, etat, message }) => {
    const r = await noterEvaluation(locations, avecBonnes(locations, n), "Awa Diallo", le(3));
    if (!r.ok) throw new Error(r.message);
    expect([r.bonnes, r.note, r.progression.etat]).toEqual([n, note, etat]);
    expect(r.message).toMatch(message);
    const stockee = (await lireProgressions("Awa Diallo")).module2;
    expect(stockee).toEqual(r.progression);
    expect(stockee.id).toBe("Awa Diallo::module2");
    expect(stockee.reference).toBe("CERT-KLV-MODULE2-4821");
    expect(stockee.date_reussite).toBe(note >= 14 ? "03/11/2026" : undefined);
    expect(stockee.date_delivrance).toBe(note >= 14 ? "03/11/2026" : undefined);
  });

  it.each<{ cas: string; reponses: Reponses }>([
    { cas: "aucune réponse", reponses: [] },
    { cas: "quatre réponses sur cinq", reponses: [0, 1, 1, 0, null] },
    { cas: "une option qui n'existe pas", reponses: [0, 1, 1, 0, 3] },
  ])("une évaluation incomplète ($cas) est refusée et rien n'est stocké", async ({ reponses }) => {
    expect(await noterEvaluation(locations, reponses, "Awa Diallo", le(3))).toEqual({
      ok: false,
      message: MESSAGE_EVALUATION_INCOMPLETE,
    });
    expect(await lireProgressions("Awa Diallo")).toEqual({});
  });

  it("20 puis 8 garde 20, la première date de réussite et la référence ; le message dit 8/20", async () => {
    await noterEvaluation(locations, bonnes(locations), "Awa Diallo", le(3));
    const r = await noterEvaluation(
      locations,
      avecBonnes(locations, 2),
      "Awa Diallo",
      new Date(2026, 10, 9, 8, 0, 0, 1234),
    );
    if (!r.ok) throw new Error(r.message);
    expect(r.message).toMatch(/^Note obtenue : 8\/20 \(2\/5\)/);
    expect((await lireProgressions("Awa Diallo")).module2).toMatchObject({
      note: 20,
      etat: "reussi",
      date_reussite: "03/11/2026",
      date_delivrance: "03/11/2026",
      reference: "CERT-KLV-MODULE2-4821",
    });
  });

  it("la référence est fixée au premier essai, même manqué ; la date vient du premier succès", async () => {
    await noterEvaluation(locations, avecBonnes(locations, 1), "Awa Diallo", le(3));
    await noterEvaluation(
      locations,
      avecBonnes(locations, 4),
      "Awa Diallo",
      new Date(2026, 10, 7, 9, 0, 0, 9999),
    );
    expect((await lireProgressions("Awa Diallo")).module2).toMatchObject({
      note: 16,
      reference: "CERT-KLV-MODULE2-4821",
      date_reussite: "07/11/2026",
    });
  });

  it("deux comptes au même nom complet partagent leur progression ; un autre nom non", async () => {
    await noterEvaluation(locations, bonnes(locations), "Awa Diallo", le(3));
    await noterEvaluation(moduleParId("module1"), avecBonnes(moduleParId("module1"), 4), "Awa Diallo", le(4));
    expect(Object.keys(await lireProgressions("Awa Diallo")).sort()).toEqual(["module1", "module2"]);
    expect(await lireProgressions("Awa Diallo Mbemba")).toEqual({});
  });
});

describe("titres", () => {
  it("un certificat sans note stockée prend 16, aujourd'hui et une référence sans chiffres", () => {
    expect(titreCertificat(locations, "Awa Diallo", undefined, le(5))).toEqual({
      type: "certificat",
      apprenant: "Awa Diallo",
      module: "Locations, baux et loyers",
      note: 16,
      dateReussite: "05/11/2026",
      dateDelivrance: "05/11/2026",
      reference: "CERT-KLV-MODULE2",
    });
  });

  it("ouvrir le diplôme deux fois donne deux références différentes, même à la même milliseconde", () => {
    const premier = titreDiplome("Awa Diallo", le(5));
    expect(premier.reference).toBe("DIPL-KLV-4821");
    expect(titreDiplome("Awa Diallo", le(5), premier.reference).reference).not.toBe(premier.reference);
    expect(titreDiplome("Awa Diallo", new Date(le(5).getTime() + 7)).reference).toBe("DIPL-KLV-4828");
  });
});

describe("sujets d'aide tirés du catalogue", () => {
  it("chaque module du catalogue nomme son objet, son premier document et ses champs obligatoires", () => {
    for (const m of catalogue) {
      const s = sujetModule(m);
      expect(s.titre).toBe(`Module : ${m.nom}`);
      expect(s.document).toBe(m.documents[0].nom);
      expect(s.champs).toEqual(m.champs.filter((c) => c.obligatoire).map((c) => c.libelle));
    }
  });

  it("un module sans champ obligatoire ni document : ses quatre premiers champs et « Document A4 »", () => {
    const s = sujetModule(moduleNu);
    expect(etapeChamps(s)).toBe("Renseignez les champs obligatoires : Alpha, Bêta, Gamma, Delta.");
    expect(s.document).toBe("Document A4");
  });
});
