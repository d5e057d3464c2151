// The deposit on a lease's sheet: what is held for the tenant (owed back, never income), or how the lease
// was settled once closed.
import { formaterMontant, valeurNumerique, type Fiche } from "../core";
import type { ContexteModule } from "../modules";
import { clotureEnregistree, depotDetenu, phraseResultat } from "./caution";
import { texte } from "./compte";
import { stockees, TABLE_LOYERS, TABLE_TRESORERIE } from "./operations";

export function SectionDepot({ fiche, ctx }: { fiche: Fiche; ctx: ContexteModule }) {
  const mouvements = ctx.references[TABLE_TRESORERIE] ?? [];
  const detenu = depotDetenu(
    texte(fiche.numero_bail),
    stockees(ctx.references[TABLE_LOYERS] ?? []),
    mouvements,
  );
  const cloture = clotureEnregistree(fiche, mouvements);
  const montant = (v: number) => formaterMontant(v, ctx.devise);
  return (
    <section className="fiche-section-extension" aria-label="Dépôt de garantie">
      <h3>Dépôt de garantie</h3>
      <dl className="fiche-grille">
        <div className="fiche-item">
          <dt className="muet">Prévu au bail</dt>
          <dd>
            <strong>{montant(valeurNumerique(fiche.depot_garantie))}</strong>
          </dd>
        </div>
        <div className="fiche-item">
          <dt className="muet">Dépôt de garantie détenu</dt>
          <dd>
            <strong>{montant(detenu)}</strong>
          </dd>
        </div>
        {cloture ? (
          <div className="fiche-item">
            <dt className="muet">{`Solde de tout compte du ${cloture.dateSortie}`}</dt>
            <dd>
              <strong>{phraseResultat(cloture.solde.solde, ctx.devise)}</strong>
            </dd>
          </div>
        ) : null}
      </dl>
    </section>
  );
}
