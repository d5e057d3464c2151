// "Quittances du mois (PDF)": every fully paid receipt of the chosen month in one file, one per page.
import { useMemo, useState } from "react";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import { ActionsDialogue } from "./ActionsDialogue";
import { TABLE_BIENS } from "./biens";
import { exporterQuittancesMois, moisAvecQuittances, quittancesPayeesDuMois } from "./documentsLoyer";
import { cleMois, libelleMois } from "../core";
import { emissionDe } from "./verification";

export const TITRE_QUITTANCES_MOIS = "Quittances du mois (PDF)";

export function DialogueQuittancesMois({ ctx, fermer }: { ctx: ContexteModule; fermer: () => void }) {
  const mois = useMemo(() => moisAvecQuittances(ctx.fiches), [ctx.fiches]);
  const [choisi, setChoisi] = useState(mois[0] ? cleMois(mois[0]) : "");
  const [enCours, setEnCours] = useState(false);
  const m = mois.find((x) => cleMois(x) === choisi);
  const nombre = m ? quittancesPayeesDuMois(ctx.fiches, m).length : 0;

  async function exporter() {
    if (!m) return;
    setEnCours(true);
    try {
      const r = await exporterQuittancesMois(
        ctx.fiches,
        m,
        ctx.references[TABLE_BIENS],
        ctx.structure,
        emissionDe(ctx),
      );
      fermer();
      ctx.informer(r.message, r.ok ? "succes" : "erreur");
    } catch (e) {
      setEnCours(false);
      ctx.informer(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, "erreur");
    }
  }

  return (
    <Dialogue
      className="dialogue-loyer"
      titre={TITRE_QUITTANCES_MOIS}
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue
          enCours={enCours}
          fermer={fermer}
          onValider={() => void exporter()}
          desactive={!m}
          icone="exporter"
        >
          Enregistrer le PDF
        </ActionsDialogue>
      }
    >
      {mois.length ? (
        <>
          <label className="champ-boite">
            <span className="libelle">Mois</span>
            <select className="champ" value={choisi} onChange={(e) => setChoisi(e.target.value)}>
              {mois.map((x) => (
                <option key={cleMois(x)} value={cleMois(x)}>
                  {libelleMois(x)}
                </option>
              ))}
            </select>
          </label>
          <p>{`${nombre} quittance(s) payée(s), une par page.`}</p>
        </>
      ) : (
        <p>Aucune quittance entièrement payée pour l&apos;instant.</p>
      )}
    </Dialogue>
  );
}
