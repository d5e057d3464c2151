// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { enregistrerFiche, STRUCTURE_DEFAUT } from "../core";
import type { Compte } from "../comptes/compte";
import { SectionCeMoisAutonome as SectionCeMois } from "./SectionCeMois";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 10, 20, 9, 0, 0));
});

const compte = {
  id: "c1",
  identifiant: "awa",
  nom_complet: "Awa Mbemba",
  role: "gestionnaire",
} as unknown as Compte;

function dessiner(tablesExternes: Record<string, Record<string, unknown>[]>, qui: Compte = compte) {
  const onOuvrirFiche = vi.fn();
  render(
    <SectionCeMois
      compte={qui}
      structure={STRUCTURE_DEFAUT}
      modeCollaborateur
      largeur={1280}
      comptages={{}}
      tablesExternes={tablesExternes}
      onOuvrirFiche={onOuvrirFiche}
    />,
  );
  return onOuvrirFiche;
}

describe("section « Ce mois-ci »", () => {
  it("sur cet appareil, attend la lecture du tableau de bord puis travaille sur elle sans relire les magasins", async () => {
    // The store holds one property; the dashboard's read says otherwise: the section must show the read.
    await enregistrerFiche("biens_immobiliers", { id: "b0", code_bien: "B0", statut: "Vacant" }, "awa");
    const proprietes = {
      compte,
      structure: STRUCTURE_DEFAUT,
      modeCollaborateur: false,
      largeur: 1280,
      comptages: {},
      onOuvrirFiche: vi.fn(),
    };
    const { rerender } = render(<SectionCeMois {...proprietes} tablesLues={null} />);
    const section = screen.getByRole("region", { name: "Ce mois-ci — Novembre 2026" });
    expect(within(section).getByText("Calcul des chiffres du mois…")).toBeTruthy();

    const biens = [1, 2, 3].map((n) => ({ id: `b${n}`, code_bien: `B${n}`, statut: "Loué" }));
    rerender(<SectionCeMois {...proprietes} tablesLues={{ biens_immobiliers: biens }} />);
    await within(section).findByText("Impayés");
    const cartes = within(section)
      .getAllByText(/^\d+$/, { selector: ".carte-valeur" })
      .map((c) => c.textContent);
    expect(cartes.at(-1)).toBe("0");
  });

  it("lit les tables qu'on lui passe (instantané d'un collaborateur) et ouvre la fiche du retard", async () => {
    const ouvrir = dessiner({
      biens_immobiliers: [{ id: "b1", code_bien: "B1", designation_bien: "Villa", statut: "Vacant" }],
      locations_loyers: [
        {
          id: "l1",
          reference_loyer: "LOC-1",
          locataire_nom: "M. Itoua",
          code_bien: "B1",
          date_echeance: "01/11/2026",
          montant_total: 100_000,
          montant_verse: 70_000,
          reste_a_payer: 30_000,
        },
      ],
    });
    const section = await screen.findByRole("region", { name: "Ce mois-ci — Novembre 2026" });
    await within(section).findByText("Impayés");
    const cartes = within(section)
      .getAllByText(/FCFA$|^\d+$/, { selector: ".carte-valeur" })
      .map((c) => c.textContent);
    expect(cartes).toEqual(["100 000 FCFA", "70 000 FCFA", "30 000 FCFA", "1"]);

    const retards = within(section).getByRole("region", { name: "Locataires en retard" });
    await userEvent.click(within(retards).getByRole("button", { name: /M\. Itoua.*19 jours de retard/ }));
    expect(ouvrir).toHaveBeenCalledWith("module2", "l1");

    const table = within(section).getByRole("table", { name: "Trésorerie des 12 derniers mois" });
    const lignes = within(table).getAllByRole("row").slice(1);
    expect(lignes).toHaveLength(12);
    expect(lignes[0].textContent).toContain("Décembre 2025");
    expect(lignes[11].textContent).toBe("Novembre 202670 000 FCFA0 FCFA70 000 FCFA");
  });

  it("un opérateur voit ce qu'il doit encaisser, ses échéances et ses espèces, sans les chiffres du mois", async () => {
    const jean = { ...compte, identifiant: "jean", role: "operateur" } as Compte;
    // As the LAN server sends it to him: receipts whole, taxes without their amounts, rent payments only.
    dessiner(
      {
        locations_loyers: [
          {
            id: "l1",
            reference_loyer: "LOC-1",
            locataire_nom: "M. Itoua",
            lot: "S2",
            code_bien: "B1",
            date_echeance: "25/11/2026",
            quantite: 1,
            prix_unitaire: 50_000,
            montant_total: 50_000,
            montant_verse: 0,
            reste_a_payer: 50_000,
          },
        ],
        taxes_obligations: [
          {
            id: "t1",
            reference_taxe: "TAX-1",
            type_obligation: "Impôt foncier bâti",
            date_limite: "30/11/2026",
            statut: "À payer",
          },
          {
            id: "t2",
            reference_taxe: "TAX-2",
            type_obligation: "Assurance habitation",
            date_limite: "28/11/2026",
            statut: "Acquitté",
          },
        ],
        tresorerie_propriete: [
          {
            id: "m1",
            categorie_flux: "Loyer encaissé",
            type_mouvement: "Entrée",
            quittance_id: "l0",
            date_mvt: "02/11/2026",
            montant_mvt: 30_000,
            mode_paiement: "Espèces",
            encaisse_par: "jean",
            statut: "Encaissé",
          },
          {
            id: "m2",
            categorie_flux: "Loyer encaissé",
            type_mouvement: "Entrée",
            quittance_id: "l9",
            date_mvt: "03/11/2026",
            montant_mvt: 40_000,
            mode_paiement: "Espèces",
            encaisse_par: "marc",
            statut: "Encaissé",
          },
        ],
      },
      jean,
    );
    const section = await screen.findByRole("region", { name: "Ce mois-ci — Novembre 2026" });
    const aEncaisser = await within(section).findByRole("region", { name: "Quittances à encaisser" });
    expect(within(aEncaisser).getByRole("button").textContent).toMatch(
      /^M\. Itoua.*S2.*50\s000 FCFA.*25\/11\/2026, dans 5 jours$/,
    );
    const echeances = within(section).getByRole("region", { name: "Prochaines échéances (30 jours)" });
    expect(
      within(echeances)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Impôt foncier bâti · TAX-130/11/2026, dans 10 jours"]);
    expect(within(section).getByRole("region", { name: "Espèces détenues" }).textContent).toMatch(
      /^Espèces détenuesjean : 30\s000 FCFA$/,
    );
    expect(within(section).queryByText("Loyers encaissés")).toBeNull();
    expect(within(section).queryByRole("table", { name: "Trésorerie des 12 derniers mois" })).toBeNull();
  });

  it("les révisions de loyer regroupées sous « Révisions à venir » dans les échéances, les fins de bail parmi les autres", async () => {
    const bail = (v: Record<string, unknown>) => ({
      code_bien: "B1",
      date_debut: "01/03/2025",
      loyer_mensuel: 100_000,
      jour_echeance: 5,
      statut: "En cours",
      ...v,
    });
    const nouveau = (date: string) => ({
      revision_type: "Nouveau montant à une date",
      revision_date: date,
      revision_montant: 120_000,
    });
    const ouvrir = dessiner({
      baux_locataires: [
        bail({ id: "b1", numero_bail: "BAI-1", locataire_nom: "Grâce Mabiala", ...nouveau("10/12/2026") }),
        bail({ id: "b2", numero_bail: "BAI-2", locataire_nom: "Pharmacie", date_fin: "31/12/2026" }),
        // Beyond 60 days: neither its revision nor its end yet.
        bail({
          id: "b3",
          numero_bail: "BAI-3",
          locataire_nom: "M. Loin",
          date_fin: "31/03/2027",
          ...nouveau("01/03/2027"),
        }),
      ],
      taxes_obligations: [
        {
          id: "t1",
          reference_taxe: "TAX-1",
          type_obligation: "Impôt foncier bâti",
          date_limite: "30/11/2026",
        },
      ],
    });
    const section = await screen.findByRole("region", { name: "Ce mois-ci — Novembre 2026" });
    const echeances = await within(section).findByRole("region", { name: "Prochaines échéances (30 jours)" });
    const revisions = within(echeances).getByRole("region", { name: "Révisions à venir" });
    const textes = (el: HTMLElement) =>
      within(el)
        .getAllByRole("button")
        .map((b) => b.textContent);
    expect(textes(revisions)).toEqual([
      "Révision du loyer — Grâce Mabiala · BAI-1B1Nouveau loyer 120 000 FCFARévision au 10/12/2026, dans 20 jours",
    ]);
    expect(textes(echeances).filter((t) => !textes(revisions).includes(t))).toEqual([
      "Impôt foncier bâti · TAX-130/11/2026, dans 10 jours",
      "Fin du bail — Pharmacie · BAI-2B1Fin le 31/12/2026, dans 41 jours",
    ]);
    await userEvent.click(within(revisions).getByRole("button"));
    expect(ouvrir).toHaveBeenCalledWith("module6", "b1");
  });

  it("sans fiche : chiffres à zéro et ce qu'il faut faire ensuite", async () => {
    dessiner({});
    const section = await screen.findByRole("region", { name: "Ce mois-ci — Novembre 2026" });
    expect(await within(section).findByText(/^Aucun locataire en retard\. Enregistrez/)).toBeTruthy();
    expect(within(section).getByText(/^Aucune échéance dans les 30 jours\. Saisissez/)).toBeTruthy();
  });
});
