// "Préparer les quittances du mois": choose the month, see what will be created, confirm.
import { useMemo, useState } from "react";
import { formaterMontant } from "../core";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import { ActionsDialogue } from "./ActionsDialogue";
import { cleMois, libelleMois, moisSuivant, type Mois } from "./mois";
import { creerQuittances, moisParDefaut, preparerMois, texteConfirmationPreparation } from "./preparation";

export const TITRE_PREPARATION = "Préparer les quittances du mois";

export function DialoguePreparation({ ctx, fermer }: { ctx: ContexteModule; fermer: () => void }) {
  const defaut = useMemo(() => moisParDefaut(ctx.fiches), [ctx.fiches]);
  const [mois, setMois] = useState<Mois>(defaut);
  const [enCours, setEnCours] = useState(false);
  const choix = useMemo(() => Array.from({ length: 25 }, (_, i) => moisSuivant(defaut, i - 12)), [defaut]);
  const prep = useMemo(() => preparerMois(ctx.fiches, mois), [ctx.fiches, mois]);

  async function confirmer() {
    setEnCours(true);
    try {
      const { creees, erreur } = await creerQuittances(ctx, prep.aCreer);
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
          desactive={prep.aCreer.length === 0}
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
      <p>
        <strong>{texteConfirmationPreparation(prep)}</strong>
      </p>
      {prep.dejaQuittancees.length ? (
        <p className="muet">{`${prep.dejaQuittancees.length} location(s) ayant déjà une quittance pour ${prep.libelle} ignorée(s).`}</p>
      ) : null}
      {prep.aCreer.length ? (
        <ul className="liste-preparation">
          {prep.aCreer.map((v) => (
            <li key={String(v.reference_loyer)}>
              {`${String(v.locataire_nom)} — ${String(v.code_bien)} — ${formaterMontant(v.prix_unitaire, ctx.devise)} — échéance ${String(v.date_echeance)}`}
            </li>
          ))}
        </ul>
      ) : null}
    </Dialogue>
  );
}
