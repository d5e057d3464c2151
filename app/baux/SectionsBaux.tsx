// A receipt's payments on its sheet, and a lease's account on its sheet.
import { formaterMontant, type Fiche } from "../core";
import type { ContexteModule } from "../modules";
import { cleAujourdhui, compteDuBail, indexerComptes, lirePaiement, estPaiementLoyer, texte } from "./compte";
import { libelleSolde, stockees, TABLE_LOYERS, TABLE_TRESORERIE } from "./operations";
import { TableCompte } from "./TableCompte";

export function SectionPaiements({ fiche, ctx }: { fiche: Fiche; ctx: ContexteModule }) {
  const paiements = (ctx.references[TABLE_TRESORERIE] ?? [])
    .filter((m) => estPaiementLoyer(m) && texte(m.quittance_id) === fiche.id)
    .map(lirePaiement);
  const montant = (v: number) => formaterMontant(v, ctx.devise);
  return (
    <section className="fiche-section-extension" aria-label="Paiements de la quittance">
      <h3>Paiements</h3>
      {paiements.length ? (
        <TableCompte>
          <thead>
            <tr>
              <th>Date</th>
              <th>Montant</th>
              <th>Mode</th>
              <th>Réf. transaction</th>
              <th>Encaissé par</th>
            </tr>
          </thead>
          <tbody>
            {paiements.map((p) => (
              <tr key={p.id}>
                <td>{p.date}</td>
                <td>{montant(p.montant)}</td>
                <td>{p.mode}</td>
                <td>{p.referenceTransaction || "—"}</td>
                <td>{p.encaissePar || "—"}</td>
              </tr>
            ))}
          </tbody>
        </TableCompte>
      ) : (
        <p className="muet">Aucun paiement daté sur cette quittance.</p>
      )}
    </section>
  );
}

export function SectionCompteBail({ fiche, ctx }: { fiche: Fiche; ctx: ContexteModule }) {
  const index = indexerComptes(
    stockees(ctx.references[TABLE_LOYERS] ?? []),
    ctx.references[TABLE_TRESORERIE] ?? [],
  );
  const compte = compteDuBail(texte(fiche.numero_bail), index, cleAujourdhui());
  const montant = (v: number) => (v ? formaterMontant(v, ctx.devise) : "");
  const solde = (v: number) =>
    v < 0 ? `${formaterMontant(-v, ctx.devise)} (avance)` : formaterMontant(v, ctx.devise);
  return (
    <section className="fiche-section-extension" aria-label="Compte du locataire">
      <h3>Compte du locataire</h3>
      <dl className="fiche-grille">
        <div className="fiche-item">
          <dt className="muet">Total facturé</dt>
          <dd>
            <strong>{formaterMontant(compte.du, ctx.devise)}</strong>
          </dd>
        </div>
        <div className="fiche-item">
          <dt className="muet">Total réglé</dt>
          <dd>
            <strong>{formaterMontant(compte.paye, ctx.devise)}</strong>
          </dd>
        </div>
        <div className="fiche-item">
          <dt className="muet">Solde du compte</dt>
          <dd>
            <strong>{libelleSolde(compte, ctx.devise)}</strong>
          </dd>
        </div>
        <div className="fiche-item">
          <dt className="muet">Plus ancienne échéance impayée</dt>
          <dd>
            <strong>{compte.plusAncienneEcheance || "—"}</strong>
          </dd>
        </div>
      </dl>
      {compte.lignes.length ? (
        <TableCompte>
          <thead>
            <tr>
              <th>Date</th>
              <th>Opération</th>
              <th>Mode</th>
              <th>Dû</th>
              <th>Payé</th>
              <th>Solde</th>
            </tr>
          </thead>
          <tbody>
            {compte.lignes.map((l, i) => (
              <tr key={i}>
                <td>{l.date || "—"}</td>
                <td>{l.libelle}</td>
                <td>{l.mode || "—"}</td>
                <td>{montant(l.du)}</td>
                <td>{montant(l.paye)}</td>
                <td>{solde(l.solde)}</td>
              </tr>
            ))}
          </tbody>
        </TableCompte>
      ) : (
        <p className="muet">
          Aucune quittance pour ce bail : préparez le mois dans « Locations, baux et loyers ».
        </p>
      )}
    </section>
  );
}
