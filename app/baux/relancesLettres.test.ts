// The stages' letters read back by poppler's pdftotext (and checked by qpdf), and their WhatsApp texts.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { ValeursFiche } from "../core";
import { produirePdfDepuis } from "../documents";
import { indexerComptes } from "./compte";
import { verifierPaiement } from "./paiements";
import { DELAIS_DEFAUT, etapesDues, type Etape, type EtapeDue } from "./relances";
import { dateApres, definitionLettre, nomFichierLettre, texteEtape } from "./relancesLettres";

const dossier = mkdtempSync(join(tmpdir(), "vantro-lettres-"));
afterAll(() => process.env.GARDER_PDF || rmSync(dossier, { recursive: true, force: true }));
const outil = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" });

const structure = { nomOrganisme: "SCI Les Palmiers", signataireNom: "Jean Malonga", devise: "FCFA" };
const bien = {
  code_bien: "KLV-2026-002",
  designation_bien: "Résidence Les Palmiers",
  adresse_quartier: "Moungali",
};
const bail: ValeursFiche = {
  id: "b1",
  numero_bail: "BAI-2026-0042",
  code_bien: "KLV-2026-002",
  lot: "S3",
  locataire_nom: "Rodrigue Nkounkou",
  telephone: "+242 06 988 40 17",
  date_debut: "01/10/2026",
  loyer_mensuel: 100000,
  charges_mensuelles: 10000,
  jour_echeance: 5,
  statut: "En cours",
};
const quittance = (mois: number): ValeursFiche => ({
  id: `q${mois}`,
  numero_bail: "BAI-2026-0042",
  reference_loyer: `LOC-2026-00${mois}`,
  periode_loyer: mois === 11 ? "Novembre 2026" : "Décembre 2026",
  date_echeance: `05/${mois}/2026`,
  quantite: 1,
  prix_unitaire: 110000,
  montant_verse: 0,
  statut: "À encaisser",
});
const v = verifierPaiement(
  quittance(11),
  { montant: 30000, date: "20/11/2026", mode: "Espèces", referenceTransaction: "" },
  { id: "p1", collecteur: "awa", reste: Infinity, devise: "FCFA" },
);
const index = indexerComptes([quittance(11), quittance(12)], v.ok ? [v.mouvement] : []);

/** The stage due that day, with nothing sent before but the earlier stages. */
function etape(jour: string, voulue: Etape, envoyees: Etape[] = []): EtapeDue {
  const e = etapesDues(
    [bail],
    index,
    envoyees.map((x) => ({
      numeroBail: "BAI-2026-0042",
      etape: x,
      date: "2026-11-15",
      echeance: "",
      montant: 0,
    })),
    DELAIS_DEFAUT,
    jour,
  ).find((x) => x.etape === voulue);
  if (!e) throw new Error(`${voulue} n'est pas due le ${jour}`);
  return e;
}

async function lire(nom: string, e: EtapeDue, dateDocument: string) {
  const o = { structure, bien, delaiAccorde: 8, dateDocument };
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(await produirePdfDepuis((l) => definitionLettre(e, o, l)), "base64"));
  outil("qpdf", ["--check", chemin]);
  expect(outil("qpdf", ["--show-npages", chemin]).trim()).toBe("1");
  return outil("pdftotext", ["-layout", chemin, "-"]).replace(/\s+/g, " ");
}

describe("lettres des relances", { timeout: 60_000 }, () => {
  it("la mise en demeure : montants impayés, bien et lot, somme en lettres, délai accordé", async () => {
    const e = etape("2026-12-06", "miseEnDemeure", ["relance", "seconde"]);
    expect(nomFichierLettre(e, "06/12/2026")).toBe("Mise-en-demeure-BAI-2026-0042-2026-12-06.pdf");
    const texte = await lire("mise-en-demeure.pdf", e, "06/12/2026");
    for (const attendu of [
      "MISE EN DEMEURE",
      "BAI-2026-0042",
      "Rodrigue Nkounkou",
      "KLV-2026-002 — Résidence Les Palmiers, Moungali",
      "S3",
      "depuis l'échéance du 05/11/2026",
      "190 000 FCFA (cent quatre-vingt-dix mille francs CFA)",
      "dans un délai de 8 jours, soit au plus tard le 14/12/2026",
      "Novembre 2026 05/11/2026 110 000 FCFA 30 000 FCFA 80 000 FCFA",
      "Décembre 2026 05/12/2026 110 000 FCFA 0 FCFA 110 000 FCFA",
      "Total dû 190 000 FCFA",
      "Jean Malonga",
    ])
      expect(texte).toContain(attendu);
  });

  it("l'avis d'échéance : échéance, loyer, charges et montant à régler", async () => {
    // On 02/12 December's receipt is not prepared yet: the notice asks November's rest plus one month.
    const e = etapeAvis();
    const texte = await lire("avis.pdf", e, "02/12/2026");
    for (const attendu of [
      "AVIS D'ÉCHÉANCE",
      "Rodrigue Nkounkou",
      "arrive à échéance le 05/12/2026",
      "Loyer mensuel 100 000 FCFA",
      "Charges mensuelles 10 000 FCFA",
      "Montant à régler à l'échéance 190 000 FCFA",
    ])
      expect(texte).toContain(attendu);
    expect(texte).not.toContain("mettons en demeure");
  });

  it.each<[Etape, string, Etape[], string[]]>([
    ["relance", "2026-11-25", [], ["il reste 80 000 FCFA à payer", "depuis l'échéance du 05/11/2026"]],
    [
      "seconde",
      "2026-11-30",
      ["relance"],
      [
        "Seconde relance",
        "reste impayé depuis l'échéance du 05/11/2026",
        "80 000 FCFA",
        "au plus tard le 08/12/2026",
      ],
    ],
    [
      "miseEnDemeure",
      "2026-12-06",
      ["relance", "seconde"],
      [
        "Mise en demeure",
        "190 000 FCFA (cent quatre-vingt-dix mille francs CFA)",
        "au plus tard le 14/12/2026",
      ],
    ],
  ])("le texte WhatsApp « %s »", (voulue, jour, avant, attendus) => {
    const date = jour.split("-").reverse().join("/");
    const t = texteEtape(etape(jour, voulue, avant), {
      structure,
      bien,
      delaiAccorde: 8,
      dateDocument: date,
    });
    expect(t.startsWith("Bonjour Rodrigue Nkounkou,")).toBe(true);
    for (const a of attendus) expect(t).toContain(a);
  });

  it("compte les jours accordés sur le calendrier (fin de mois, fin d'année)", () => {
    expect(dateApres("28/02/2027", 1)).toBe("01/03/2027");
    expect(dateApres("26/12/2026", 8)).toBe("03/01/2027");
  });
});

function etapeAvis(): EtapeDue {
  const e = etapesDues(
    [bail],
    indexerComptes([quittance(11)], v.ok ? [v.mouvement] : []),
    [{ numeroBail: "BAI-2026-0042", etape: "relance", date: "2026-11-10", echeance: "", montant: 0 }],
    DELAIS_DEFAUT,
    "2026-12-02",
  ).find((x) => x.etape === "avis");
  if (!e) throw new Error("pas d'avis");
  return e;
}
