// A lease's reminders on its sheet: the stages due today, each sent from here as from "Relances du jour"
// (WhatsApp text, letter, the same journal entry), every stage sent (day, stage, due date, amount, by whom)
// and the next one with the day it falls due.
import { useEffect, useState } from "react";
import { formaterMontant, type Fiche } from "../core";
import { ficheStockee, type ContexteModule } from "../modules";
import { cleAujourdhui, cleDate, compteDuBail, indexerComptes, texte } from "./compte";
import { stockees, TABLE_LOYERS, TABLE_TRESORERIE } from "./operations";
import { BoutonsEtape } from "./BoutonsEtape";
import { lireDonneesBaux } from "./operations";
import {
  delaisDe,
  etapesDuBail,
  LIBELLES_ETAPES,
  prochaineEtapeRetard,
  type EtapeDue,
  type EtapeEnvoyee,
} from "./relances";
import { envoyerEtape, lireEtapesEnvoyees } from "./relancesEnvoi";
import { TableCompte } from "./TableCompte";

const affichage = (cle: string) => `${cle.slice(8, 10)}/${cle.slice(5, 7)}/${cle.slice(0, 4)}`;

export function SectionEtapesBail({ fiche, ctx }: { fiche: Fiche; ctx: ContexteModule }) {
  const numero = texte(fiche.numero_bail);
  const [envoyees, setEnvoyees] = useState<EtapeEnvoyee[] | null>(null);
  const [erreur, setErreur] = useState("");
  // Read again after each stage sent from here.
  const [lecture, setLecture] = useState(0);
  const sansJournal = ctx.collaborateur;

  useEffect(() => {
    if (sansJournal) return;
    let annule = false;
    lireEtapesEnvoyees().then(
      (toutes) => {
        if (!annule) setEnvoyees(toutes.filter((e) => e.numeroBail === numero));
      },
      (e: unknown) => {
        if (!annule)
          setErreur(`Lecture des relances impossible : ${e instanceof Error ? e.message : String(e)}`);
      },
    );
    return () => {
      annule = true;
    };
  }, [numero, sansJournal, lecture]);

  const delais = delaisDe(ctx.structure);
  let prochaine = "Aucun retard : la prochaine étape sera l'avis d'échéance.";
  let dues: EtapeDue[] = [];
  if (envoyees) {
    const aujourdhui = cleAujourdhui();
    const index = indexerComptes(
      stockees(ctx.references[TABLE_LOYERS] ?? []),
      ctx.references[TABLE_TRESORERIE] ?? [],
    );
    dues = etapesDuBail(ficheStockee(fiche), index, envoyees, delais, aujourdhui);
    const compte = compteDuBail(numero, index, aujourdhui);
    const debut = cleDate(compte.plusAncienneEcheance);
    if (compte.duAujourdhui > 0 && debut && debut < aujourdhui) {
      const s = prochaineEtapeRetard(debut, envoyees, delais);
      prochaine = s
        ? `Prochaine étape : ${LIBELLES_ETAPES[s.etape]}, due ${s.le <= aujourdhui ? "aujourd'hui" : `le ${affichage(s.le)}`} (impayé depuis le ${compte.plusAncienneEcheance}).`
        : `Toutes les relances ont été envoyées pour l'impayé depuis le ${compte.plusAncienneEcheance}.`;
    }
  }

  const locataire = texte(fiche.locataire_nom) || numero;
  async function envoyer(e: EtapeDue, quoi: "whatsapp" | "lettre") {
    try {
      const r = await envoyerEtape(e, quoi, {
        structure: ctx.structure,
        biens: (await lireDonneesBaux(ctx)).biens,
        utilisateur: ctx.utilisateur,
        delaiAccorde: delais.accorde,
        journaliser: !ctx.collaborateur,
        modeFormation: ctx.modeFormation,
      });
      ctx.informer(r.message, r.ok ? "succes" : "erreur");
      if (r.ok) setLecture((n) => n + 1);
    } catch (err) {
      ctx.informer(`Relance impossible : ${err instanceof Error ? err.message : String(err)}`, "erreur");
    }
  }

  return (
    <section className="fiche-section-extension" aria-label="Relances du bail">
      <h3>Relances</h3>
      {sansJournal ? (
        <p className="muet">Les relances envoyées sont suivies sur l'appareil principal.</p>
      ) : erreur ? (
        <p className="muet">{erreur}</p>
      ) : !envoyees ? (
        <p className="muet">Lecture des relances…</p>
      ) : (
        <>
          {dues.length ? (
            <ul className="etapes-dues" aria-label="Étapes dues aujourd'hui">
              {dues.map((e) => (
                <li key={`${e.etape}|${e.echeance}`} className="rangee">
                  <span>
                    {e.etape === "avis"
                      ? `${LIBELLES_ETAPES[e.etape]} due — échéance du ${e.echeance}, ${formaterMontant(e.montant, ctx.devise)}`
                      : `${LIBELLES_ETAPES[e.etape]} due — ${e.joursRetard} jours de retard, ${formaterMontant(e.montant, ctx.devise)}`}
                  </span>
                  <BoutonsEtape etape={e} locataire={locataire} onEnvoyer={(quoi) => void envoyer(e, quoi)} />
                </li>
              ))}
            </ul>
          ) : null}
          <p>{prochaine}</p>
          {envoyees.length ? (
            <TableCompte>
              <thead>
                <tr>
                  <th>Envoyée le</th>
                  <th>Étape</th>
                  <th>Échéance</th>
                  <th>Montant</th>
                  <th>Par</th>
                </tr>
              </thead>
              <tbody>
                {[...envoyees]
                  .sort((a, b) => b.date.localeCompare(a.date))
                  .map((e, i) => (
                    <tr key={i}>
                      <td>{affichage(e.date)}</td>
                      <td>{LIBELLES_ETAPES[e.etape]}</td>
                      <td>{e.echeance || "—"}</td>
                      <td>{formaterMontant(e.montant, ctx.devise)}</td>
                      <td>{e.utilisateur || "—"}</td>
                    </tr>
                  ))}
              </tbody>
            </TableCompte>
          ) : (
            <p className="muet">Aucune relance envoyée pour ce bail.</p>
          )}
        </>
      )}
    </section>
  );
}
