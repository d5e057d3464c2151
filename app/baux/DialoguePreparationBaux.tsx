// "Préparer les quittances du mois" from the leases: choose the month, see what will be created (and what
// advances settle), confirm. A month with nothing to prepare says why, and offers to create the leases
// from the existing receipts when there are none yet.
import { useEffect, useMemo, useState } from "react";
import { cleMois, formaterMontant, libelleMois, moisSuivant, type Mois } from "../core";
import { ActionsDialogue, moisParDefaut } from "../loyers";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import { creerQuittancesDuMois, lireDonneesBaux, stockees, type DonneesBaux } from "./operations";
import { preparerMoisBaux, raisonMoisVide } from "./preparation";

export const TITRE_PREPARATION = "Préparer les quittances du mois";

export function DialoguePreparationBaux({
  ctx,
  fermer,
  ouvrirMigration,
}: {
  ctx: ContexteModule;
  fermer: () => void;
  ouvrirMigration: () => void;
}) {
  const defaut = useMemo(() => moisParDefaut(stockees(ctx.fiches)), [ctx.fiches]);
  const [mois, setMois] = useState<Mois>(defaut);
  const [donnees, setDonnees] = useState<DonneesBaux | null>(null);
  const [enCours, setEnCours] = useState(false);
  const choix = useMemo(() => Array.from({ length: 25 }, (_, i) => moisSuivant(defaut, i - 12)), [defaut]);
  useEffect(() => {
    void lireDonneesBaux(ctx).then(setDonnees);
    // Read once when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const prep = useMemo(
    () => (donnees ? preparerMoisBaux(donnees.baux, donnees.quittances, donnees.mouvements, mois) : null),
    [donnees, mois],
  );

  async function confirmer() {
    if (!prep) return;
    setEnCours(true);
    try {
      const { creees, erreur } = await creerQuittancesDuMois(ctx, prep);
      fermer();
      await ctx.apresModification();
      if (erreur)
        ctx.informer(
          `${creees} quittance(s) créée(s) pour ${prep.libelle}, puis refus : ${erreur}`,
          "erreur",
        );
      else ctx.informer(`${creees} quittances créées pour ${prep.libelle}.`, "succes");
    } catch (e) {
      setEnCours(false);
      ctx.informer(`Préparation interrompue : ${e instanceof Error ? e.message : String(e)}`, "erreur");
    }
  }

  const raison = prep ? raisonMoisVide(prep) : "";
  const reglements = new Map(prep?.reglements.map((r) => [r.reference, r.montant]) ?? []);
  return (
    <Dialogue
      className="dialogue-loyer"
      titre={TITRE_PREPARATION}
      large
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue
          enCours={enCours}
          fermer={fermer}
          onValider={() => void confirmer()}
          desactive={!prep || prep.aCreer.length === 0}
          icone="ajouter"
        >
          Créer les quittances
        </ActionsDialogue>
      }
    >
      <label className="champ-boite">
        <span className="libelle">Mois à préparer</span>
        <select
          className="champ"
          value={cleMois(mois)}
          onChange={(e) => setMois(choix.find((m) => cleMois(m) === e.target.value) ?? defaut)}
        >
          {choix.map((m) => (
            <option key={cleMois(m)} value={cleMois(m)}>
              {libelleMois(m)}
            </option>
          ))}
        </select>
      </label>
      {!prep ? (
        <p className="muet">Lecture des baux…</p>
      ) : (
        <>
          <p>
            <strong>{`${prep.aCreer.length} quittances seront créées pour ${prep.libelle}.`}</strong>
          </p>
          {raison ? <p role="status">{raison}</p> : null}
          {raison && !prep.nombreBaux && ctx.droits.peutEcrire && !ctx.collaborateur ? (
            <button type="button" className="btn btn-secondaire" onClick={ouvrirMigration}>
              {TITRE_MIGRATION}
            </button>
          ) : null}
          {prep.aCreer.length ? (
            <ul className="liste-preparation">
              {prep.aCreer.map((v) => {
                const avance = reglements.get(String(v.reference_loyer));
                const lot = String(v.lot ?? "");
                return (
                  <li key={String(v.id)}>
                    {`${String(v.locataire_nom)} — ${String(v.code_bien)}${lot ? ` (${lot})` : ""} — ${formaterMontant(v.prix_unitaire, ctx.devise)} — échéance ${String(v.date_echeance)}${avance ? ` — réglée par avance : ${formaterMontant(avance, ctx.devise)}` : ""}`}
                  </li>
                );
              })}
            </ul>
          ) : null}
        </>
      )}
    </Dialogue>
  );
}

export const TITRE_MIGRATION = "Créer les baux depuis les quittances";
