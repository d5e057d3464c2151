// "Créer les baux depuis les quittances": one lease proposed per tenancy found in the receipts, for the
// owner to check before they are created; each tenancy's receipts are then tied to its lease.
import { useEffect, useState } from "react";
import { formaterMontant } from "../core";
import { ActionsDialogue } from "../loyers";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import { TITRE_MIGRATION } from "./DialoguePreparationBaux";
import { bauxDepuisQuittances, type PropositionBail } from "./migration";
import { creerBauxDepuisQuittances, lireDonneesBaux } from "./operations";

export function DialogueMigration({ ctx, fermer }: { ctx: ContexteModule; fermer: () => void }) {
  const [propositions, setPropositions] = useState<PropositionBail[] | null>(null);
  const [enCours, setEnCours] = useState(false);
  useEffect(() => {
    void lireDonneesBaux(ctx).then((d) => setPropositions(bauxDepuisQuittances(d.quittances, d.baux)));
    // Read once when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  async function confirmer() {
    if (!propositions?.length) return;
    setEnCours(true);
    try {
      const r = await creerBauxDepuisQuittances(ctx, propositions);
      fermer();
      await ctx.apresModification();
      const bilan = `${r.baux} bail(aux) créé(s), ${r.liees} quittance(s) rattachée(s). Vérifiez chaque bail dans « Locataires et baux ».`;
      if (r.erreur) ctx.informer(`${bilan} Puis refus : ${r.erreur}`, "erreur");
      else ctx.informer(bilan, "succes");
    } catch (e) {
      setEnCours(false);
      ctx.informer(`Création des baux interrompue : ${e instanceof Error ? e.message : String(e)}`, "erreur");
    }
  }

  return (
    <Dialogue
      className="dialogue-loyer"
      titre={TITRE_MIGRATION}
      large
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue
          enCours={enCours}
          fermer={fermer}
          onValider={() => void confirmer()}
          desactive={!propositions?.length}
          icone="ajouter"
        >
          Créer les baux
        </ActionsDialogue>
      }
    >
      {!propositions ? (
        <p className="muet">Lecture des quittances…</p>
      ) : propositions.length ? (
        <>
          <p>
            <strong>{`${propositions.length} bail(aux) proposé(s), un par locataire et par bien.`}</strong>{" "}
            Les dates, le lot et le loyer sont repris des quittances : vérifiez-les ensuite.
          </p>
          <ul className="liste-preparation">
            {propositions.map((p) => (
              <li key={String(p.bail.numero_bail)}>
                {`${String(p.bail.locataire_nom)} — ${String(p.bail.code_bien)} — ${formaterMontant(p.bail.loyer_mensuel, ctx.devise)} — depuis le ${String(p.bail.date_debut || "—")} — ${p.quittances.length} quittance(s)`}
              </li>
            ))}
          </ul>
        </>
      ) : (
        <p>Aucune quittance sans bail : chaque location a déjà son bail.</p>
      )}
    </Dialogue>
  );
}
