// The dashboard's "Ce mois-ci" section: four figures of the month, the late tenants, the deadlines of the
// next 30 days and the 12-month cash chart, all from the one counting rule.
import { useEffect, useMemo, useState } from "react";
import { peutVoirRentabilite } from "../comptes";
import { formaterMontant, type ValeursFiche } from "../core";
import { relancerBail } from "../baux";
import { relancerLoyer } from "../loyers";
import type { ContexteSectionTableauDeBord } from "../accueil";
import { autonome, useSession } from "../depot";
import { BarreMessage, type TypeMessage } from "../ui";
import { GraphiqueTresorerie } from "./GraphiqueTresorerie";
import {
  libelleMois,
  NOTE_COMPTAGE,
  resumeDuMois,
  tresorerieDouzeMois,
  MODULE_LOYERS,
  MODULE_TRAVAUX,
  TABLE_BIENS,
  TABLE_BAUX,
  TABLE_LOYERS,
  TABLE_TRESORERIE,
  type Echeance,
} from "./regles";
import { sourceCockpit } from "./source";
import type { TablesCockpit } from "./regles";
import { mesurerDessin, useTablesCockpit } from "./useTablesCockpit";
import "./cockpit.css";

export const TITRE_REVISIONS = "Révisions à venir";

/** Rows shown before "Afficher tout": a long list would push the chart far down. */
export const LIGNES_REPLIEES = 8;

const jours = (n: number) => `${n} jour${n > 1 ? "s" : ""}`;

function texteEcheance(j: number | null): string {
  if (j === null) return "sans date";
  if (j < 0) return `dépassée de ${jours(-j)}`;
  if (j === 0) return "aujourd'hui";
  return `dans ${jours(j)}`;
}

function ListeDepliable<T>({
  elements,
  titre,
  vide,
  rendu,
  complement,
}: {
  elements: readonly T[];
  titre: string;
  vide: string;
  rendu: (e: T) => React.ReactNode;
  /** A group of lines of its own under the list (the deadlines' rent revisions). */
  complement?: React.ReactNode;
}) {
  const [tout, setTout] = useState(false);
  const montres = tout ? elements : elements.slice(0, LIGNES_REPLIEES);
  return (
    <section className="carte liste-cockpit" aria-label={titre}>
      <h3>{titre}</h3>
      {elements.length === 0 ? (
        complement ? null : (
          <p className="muet">{vide}</p>
        )
      ) : (
        <>
          <ul>{montres.map(rendu)}</ul>
          {elements.length > LIGNES_REPLIEES ? (
            <button type="button" className="btn btn-discret" onClick={() => setTout((t) => !t)}>
              {tout ? "Réduire la liste" : `Afficher les ${elements.length} lignes`}
            </button>
          ) : null}
        </>
      )}
      {complement}
    </section>
  );
}

/** One deadline's line: the record it opens, what it costs (or the new rent) and when it falls. */
function LigneEcheance({
  e,
  montant,
  onOuvrirFiche,
}: {
  e: Echeance;
  montant: (v: number) => string;
  onOuvrirFiche: (moduleId: string, id: string) => void;
}) {
  return (
    <li>
      <button
        type="button"
        className="btn btn-discret ligne-cockpit"
        onClick={() => onOuvrirFiche(e.moduleId, e.id)}
      >
        <span className="ligne-cockpit-titre">
          {e.libelle || e.reference} · {e.reference}
        </span>
        <span className="muet">{[e.codeBien, e.nomBien].filter(Boolean).join(" · ")}</span>
        {e.reste === null ? null : (
          <span className="ligne-cockpit-montant">
            {e.nature === "fin-bail"
              ? ""
              : e.nature === "revision"
                ? `Nouveau loyer ${montant(e.reste)}`
                : montant(e.reste)}
          </span>
        )}
        <span
          className={`badge ${e.moduleId !== MODULE_TRAVAUX && e.jours !== null && e.jours < 0 ? "badge-rouge" : "badge-orange"}`}
        >
          {e.moduleId === MODULE_TRAVAUX
            ? `Solde artisan, travaux du ${e.date || "?"}`
            : e.nature === "revision"
              ? `Révision au ${e.date}, ${texteEcheance(e.jours)}`
              : e.nature === "fin-bail"
                ? `Fin le ${e.date}, ${texteEcheance(e.jours)}`
                : `${e.date}, ${texteEcheance(e.jours)}`}
        </span>
      </button>
    </li>
  );
}

export function SectionCeMois({
  modeFormation = false,
  structure,
  largeur,
  comptages,
  tablesLues,
  onOuvrirFiche,
}: ContexteSectionTableauDeBord) {
  // A collaborator's browser reads the session's snapshot tables.
  const { compte, depot, tables: instantane } = useSession();
  const collaborateur = depot.mode === "collaborateur";
  // The dashboard's own read when it gives one (null: still under way, wait for it).
  const source = useMemo(
    () =>
      instantane || tablesLues !== null
        ? sourceCockpit(instantane ?? (tablesLues as TablesCockpit | undefined))
        : null,
    [instantane, tablesLues],
  );
  const { tables, maintenant, erreur } = useTablesCockpit(source, comptages);
  const devise = structure.devise;
  const resume = useMemo(() => (tables ? resumeDuMois(tables, maintenant) : null), [tables, maintenant]);
  const douzeMois = useMemo(
    () => (tables ? tresorerieDouzeMois(tables, maintenant) : []),
    [tables, maintenant],
  );
  useEffect(() => {
    if (resume) mesurerDessin();
  }, [resume]);

  const [message, setMessage] = useState<{ texte: string; type: TypeMessage } | null>(null);

  // The rent cycle's own reminder: WhatsApp to the tenant's number, journaled on this device (not in training).
  async function relancer(id: string, numeroBail?: string) {
    const fiche = (tables?.[TABLE_LOYERS] ?? []).find((f) => f.id === id);
    const bail = numeroBail
      ? (tables?.[TABLE_BAUX] ?? []).find((b) => String(b.numero_bail ?? "").trim() === numeroBail)
      : undefined;
    if (!fiche && !bail) return;
    try {
      // A lease's line is reminded on the lease's whole amount owed.
      const r = bail
        ? await relancerBail(
            bail,
            {
              baux: [...(tables?.[TABLE_BAUX] ?? [])],
              quittances: [...(tables?.[TABLE_LOYERS] ?? [])],
              mouvements: [...(tables?.[TABLE_TRESORERIE] ?? [])],
              biens: [...(tables?.[TABLE_BIENS] ?? [])],
            },
            {
              structure,
              utilisateur: compte.identifiant,
              journaliser: !collaborateur && !modeFormation,
            },
          )
        : await relancerLoyer(fiche as ValeursFiche, {
            structure,
            utilisateur: compte.identifiant,
            biens: (tables?.[TABLE_BIENS] ?? []) as ValeursFiche[],
            journaliser: !collaborateur,
            modeFormation,
          });
      setMessage({ texte: r.message, type: r.ok ? "succes" : "erreur" });
    } catch (e) {
      setMessage({
        texte: `Relance impossible : ${e instanceof Error ? e.message : String(e)}`,
        type: "erreur",
      });
    }
  }

  // The month's money, its chart and its counting note are the owner's and the managers'; the others see
  // what they have to collect and the cash they hold (the LAN server sends them no other money figure).
  const argent = peutVoirRentabilite(compte.role);
  const especes = resume
    ? argent
      ? resume.especes
      : resume.especes.filter((e) => e.collaborateur.toLowerCase() === compte.identifiant.toLowerCase())
    : [];
  const titre = `Ce mois-ci — ${resume?.libelleMois ?? libelleMois(maintenant.getFullYear(), maintenant.getMonth() + 1)}`;
  const montant = (v: number) => formaterMontant(v, devise);
  // Rent revisions are a group of their own within the deadlines; leases ending stay among the others.
  const revisions = resume?.echeances.filter((e) => e.nature === "revision") ?? [];
  const echeances = resume?.echeances.filter((e) => e.nature !== "revision") ?? [];
  const cartes: [string, string][] =
    resume && argent
      ? [
          ["Loyers attendus", montant(resume.loyersAttendus)],
          ["Loyers encaissés", montant(resume.loyersEncaisses)],
          ["Impayés", montant(resume.impayes)],
          ["Lots vacants", String(resume.lotsVacants)],
        ]
      : [];

  return (
    <section className="section-cockpit pile" aria-labelledby="titre-ce-mois">
      <h2 id="titre-ce-mois">{titre}</h2>
      <BarreMessage message={erreur} type="erreur" />
      <BarreMessage message={message?.texte} type={message?.type} onFermer={() => setMessage(null)} />
      {!resume ? (
        erreur ? null : (
          <p className="muet">Calcul des chiffres du mois…</p>
        )
      ) : (
        <>
          {cartes.length ? (
            <div className="grille-cartes">
              {cartes.map(([libelle, valeur]) => (
                <div key={libelle} className="carte carte-indicateur">
                  <p className="carte-titre">{libelle}</p>
                  <p className="carte-valeur">{valeur}</p>
                </div>
              ))}
            </div>
          ) : null}
          <div className="listes-cockpit">
            <ListeDepliable
              elements={resume.enRetard}
              titre="Locataires en retard"
              vide="Aucun locataire en retard. Enregistrez chaque loyer dû et ce qui a été encaissé dans « Locations, baux et loyers » : les arriérés échus apparaîtront ici."
              rendu={(r) => (
                <li key={r.id} className="ligne-retard">
                  <button
                    type="button"
                    className="btn btn-discret ligne-cockpit"
                    onClick={() => onOuvrirFiche(MODULE_LOYERS, r.id)}
                  >
                    <span className="ligne-cockpit-titre">{r.locataire || r.reference}</span>
                    <span className="muet">{[r.codeBien, r.nomBien, r.lot].filter(Boolean).join(" · ")}</span>
                    <span className="ligne-cockpit-montant">{montant(r.reste)}</span>
                    <span className="badge badge-rouge">{`${jours(r.joursRetard)} de retard`}</span>
                  </button>
                  <button
                    type="button"
                    className="btn btn-secondaire btn-relancer"
                    aria-label={`Relancer ${r.locataire || r.reference}`}
                    onClick={() => void relancer(r.id, r.numeroBail)}
                  >
                    Relancer
                  </button>
                </li>
              )}
            />
            {!argent ? (
              <ListeDepliable
                elements={resume.aEncaisser}
                titre="Quittances à encaisser"
                vide="Aucune quittance à encaisser d'ici la fin du mois."
                rendu={(q) => (
                  <li key={q.id}>
                    <button
                      type="button"
                      className="btn btn-discret ligne-cockpit"
                      onClick={() => onOuvrirFiche(MODULE_LOYERS, q.id)}
                    >
                      <span className="ligne-cockpit-titre">{q.locataire || q.reference}</span>
                      <span className="muet">
                        {[q.codeBien, q.nomBien, q.lot].filter(Boolean).join(" · ")}
                      </span>
                      <span className="ligne-cockpit-montant">{montant(q.reste)}</span>
                      <span className="badge badge-orange">{`${q.date}, ${texteEcheance(q.jours)}`}</span>
                    </button>
                  </li>
                )}
              />
            ) : null}
            <ListeDepliable
              elements={echeances}
              titre="Prochaines échéances (30 jours)"
              vide="Aucune échéance dans les 30 jours. Saisissez les taxes, assurances et travaux dans leurs modules pour voir ici ce qui reste à payer ; les révisions de loyer et les fins de bail s'annoncent 60 jours avant."
              rendu={(e) => (
                <LigneEcheance
                  key={`${e.moduleId}-${e.id}-${e.nature ?? ""}`}
                  e={e}
                  montant={montant}
                  onOuvrirFiche={onOuvrirFiche}
                />
              )}
              complement={
                revisions.length ? (
                  <section aria-label={TITRE_REVISIONS} className="revisions-a-venir">
                    <h4>{TITRE_REVISIONS}</h4>
                    <ul>
                      {revisions.map((e) => (
                        <LigneEcheance
                          key={`${e.moduleId}-${e.id}`}
                          e={e}
                          montant={montant}
                          onOuvrirFiche={onOuvrirFiche}
                        />
                      ))}
                    </ul>
                  </section>
                ) : null
              }
            />
          </div>
          {especes.length ? (
            <section aria-label="Espèces détenues">
              <h3>Espèces détenues</h3>
              <ul>
                {especes.map((e) => (
                  <li key={e.collaborateur}>{`${e.collaborateur} : ${montant(e.detenu)}`}</li>
                ))}
              </ul>
            </section>
          ) : null}
          {argent ? (
            <>
              {resume.depotsGarantie !== 0 ? (
                <section aria-label="Dépôts de garantie détenus" className="depots-garantie">
                  <h3>Dépôts de garantie détenus</h3>
                  <p>
                    <strong>{montant(resume.depotsGarantie)}</strong>{" "}
                    <span className="muet">
                      dus aux locataires à la fin de leur bail : ni loyer ni revenu.
                    </span>
                  </p>
                </section>
              ) : null}
              <GraphiqueTresorerie mois={douzeMois} devise={devise} etroit={largeur < 640} />
              <p className="note-comptage muet">{NOTE_COMPTAGE}</p>
            </>
          ) : null}
        </>
      )}
    </section>
  );
}

/** The section drawn alone (its own tests): the session is given as props. */
export const SectionCeMoisAutonome = autonome(SectionCeMois);
