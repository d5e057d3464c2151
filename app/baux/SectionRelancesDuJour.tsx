// The dashboard's "Relances du jour": each tenant whose next stage is due today, one click from its WhatsApp
// text to the tenant's number and, for a notice or a formal notice, from its letter. A line sent stays in
// the list until the next visit, marked as sent, so its letter can still be saved.
import { useEffect, useState } from "react";
import {
  fichesLisibles,
  fichesRetenues,
  formaterMontant,
  ouvrirBase,
  TABLE_BAUX,
  TABLE_BIENS,
  TABLE_LOYERS,
  TABLE_TRESORERIE,
  type ValeursFiche,
} from "../core";
import type { ContexteSectionTableauDeBord, SectionTableauDeBord, TablesLues } from "../accueil";
import { bienDansPerimetre } from "../comptes";
import { autonome, useSession } from "../depot";
import { BarreMessage, type TypeMessage } from "../ui";
import { cleAujourdhui, indexerComptes, texte } from "./compte";
import { BoutonsEtape } from "./BoutonsEtape";
import { delaisDe, etapesDues, LIBELLES_ETAPES, type EtapeDue } from "./relances";
import { envoyerEtape, lireEtapesEnvoyees, type OptionsEnvoi } from "./relancesEnvoi";

export const TITRE_RELANCES_DU_JOUR = "Relances du jour";

interface Lecture {
  dues: EtapeDue[];
  biens: ValeursFiche[];
}

const TABLES = [TABLE_BAUX, TABLE_LOYERS, TABLE_TRESORERIE, TABLE_BIENS];

// The records the dashboard's money counts: training records never, examples only while their store holds
// nothing else, so a tenant reads the same here and in "Locataires en retard".
const operationnelles = (lues: readonly (readonly unknown[])[]): Record<string, ValeursFiche[]> =>
  Object.fromEntries(TABLES.map((t, i) => [t, fichesRetenues(fichesLisibles(lues[i] as ValeursFiche[]))]));

/** The dashboard's read when it gives one, else a read of the four stores. */
async function lireTables(tablesLues?: TablesLues): Promise<Record<string, ValeursFiche[]>> {
  if (tablesLues) return operationnelles(TABLES.map((t) => tablesLues[t] ?? []));
  const db = await ouvrirBase();
  const tx = db.transaction(TABLES, "readonly");
  const lues = await Promise.all(TABLES.map((t) => tx.objectStore(t).getAll()));
  await tx.done;
  return operationnelles(lues);
}

const cle = (e: EtapeDue) => `${texte(e.bail.numero_bail)}|${e.etape}|${e.echeance}`;

export function SectionRelancesDuJour({
  structure,
  modeFormation = false,
  comptages,
  tablesLues,
  onOuvrirFiche,
}: ContexteSectionTableauDeBord) {
  const { compte, depot } = useSession();
  const collaborateur = depot.mode === "collaborateur";
  const [lecture, setLecture] = useState<Lecture | null>(null);
  const [erreur, setErreur] = useState("");
  const [envoyees, setEnvoyees] = useState<ReadonlySet<string>>(new Set());
  const [message, setMessage] = useState<{ texte: string; type: TypeMessage } | null>(null);
  const delais = delaisDe(structure);

  useEffect(() => {
    // The stages sent are in this device's journal: a collaborator's browser has none to read.
    if (collaborateur) return;
    // The dashboard's read is under way: what is shown stays until it comes.
    if (tablesLues === null) return;
    let annule = false;
    Promise.all([lireTables(tablesLues), lireEtapesEnvoyees()]).then(
      ([tables, faites]) => {
        if (annule) return;
        const index = indexerComptes(tables[TABLE_LOYERS], tables[TABLE_TRESORERIE]);
        setLecture({
          dues: etapesDues(tables[TABLE_BAUX], index, faites, delaisDe(structure), cleAujourdhui()),
          biens: tables[TABLE_BIENS],
        });
      },
      (e: unknown) => {
        if (!annule)
          setErreur(`Lecture des relances impossible : ${e instanceof Error ? e.message : String(e)}`);
      },
    );
    return () => {
      annule = true;
    };
  }, [collaborateur, comptages, structure, tablesLues]);

  if (collaborateur) return null;

  const options = (): OptionsEnvoi => ({
    structure,
    biens: lecture?.biens ?? [],
    utilisateur: compte.identifiant,
    delaiAccorde: delais.accorde,
    journaliser: true,
    modeFormation,
  });

  async function agir(e: EtapeDue, quoi: "whatsapp" | "lettre") {
    try {
      const r = await envoyerEtape(e, quoi, options());
      setMessage({ texte: r.message, type: r.ok ? "succes" : "erreur" });
      if (r.ok) setEnvoyees((s) => new Set(s).add(cle(e)));
    } catch (err) {
      setMessage({
        texte: `Relance impossible : ${err instanceof Error ? err.message : String(err)}`,
        type: "erreur",
      });
    }
  }

  const montant = (v: number) => formaterMontant(v, structure.devise);
  // What a tenant owes is what every role collects, so its amount shows to all; but only for the
  // properties the account was given: another compound's tenants and arrears are none of its business.
  const dues = lecture?.dues.filter((e) => bienDansPerimetre(compte, e.bail.code_bien)) ?? [];
  return (
    <section className="carte liste-cockpit pile" aria-labelledby="titre-relances-du-jour">
      <h2 id="titre-relances-du-jour">{TITRE_RELANCES_DU_JOUR}</h2>
      <BarreMessage message={erreur} type="erreur" />
      <BarreMessage message={message?.texte} type={message?.type} onFermer={() => setMessage(null)} />
      {!lecture ? (
        erreur ? null : (
          <p className="muet">Recherche des relances dues…</p>
        )
      ) : dues.length === 0 ? (
        <p className="muet">
          {`Aucune relance due aujourd'hui. Les avis d'échéance partent ${delais.avis} jours avant l'échéance, les relances ${delais.relance}, ${delais.seconde} et ${delais.miseEnDemeure} jours après (délais réglables dans les paramètres).`}
        </p>
      ) : (
        <ul>
          {dues.map((e) => {
            const locataire = texte(e.bail.locataire_nom) || texte(e.bail.numero_bail);
            const etape = LIBELLES_ETAPES[e.etape];
            const faite = envoyees.has(cle(e));
            return (
              <li key={cle(e)} className="ligne-retard">
                <button
                  type="button"
                  className="btn btn-discret ligne-cockpit"
                  onClick={() => onOuvrirFiche("module6", texte(e.bail.id))}
                >
                  <span className="ligne-cockpit-titre">{locataire}</span>
                  <span className="muet">
                    {[texte(e.bail.code_bien), texte(e.bail.lot)].filter(Boolean).join(" · ")}
                  </span>
                  <span className="ligne-cockpit-montant">{montant(e.montant)}</span>
                  <span className={`badge ${e.etape === "avis" ? "badge-orange" : "badge-rouge"}`}>
                    {faite
                      ? `${etape} envoyée`
                      : e.etape === "avis"
                        ? `${etape} — échéance du ${e.echeance}`
                        : `${etape} — ${e.joursRetard} jours de retard`}
                  </span>
                </button>
                <BoutonsEtape etape={e} locataire={locataire} onEnvoyer={(quoi) => void agir(e, quoi)} />
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

export const sectionRelances: SectionTableauDeBord = {
  id: "relances-du-jour",
  Composant: SectionRelancesDuJour,
};

/** The section drawn alone (its own tests): the session is given as props. */
export const SectionRelancesDuJourAutonome = autonome(SectionRelancesDuJour);
