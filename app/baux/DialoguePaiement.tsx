// "Encaisser": one dated payment (amount, date, mode, mobile-money reference), collected by the signed-in
// account, recorded as a treasury movement of its own. The receipt is never rewritten.
import { useEffect, useState } from "react";
import { dateDuJour, formaterMontant, nouvelUuid, type Fiche } from "../core";
import {
  ActionsDialogue,
  ChampDate,
  ChampModeReglement,
  ChampMontant,
  ErreurDialogue,
  modesPaiement,
} from "../loyers";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import { cleAujourdhui, quittancesAvecPaiements, texte } from "./compte";
import { bailDe, compteDe, lireDonneesBaux, TABLE_TRESORERIE, type DonneesBaux } from "./operations";
import { verifierPaiement, type SaisiePaiement } from "./paiements";

export function DialoguePaiement({
  ctx,
  fiche,
  fermer,
}: {
  ctx: ContexteModule;
  fiche: Fiche;
  fermer: () => void;
}) {
  const modes = modesPaiement();
  const habituel = texte(fiche.mode_habituel);
  const [id] = useState(nouvelUuid);
  const [saisie, setSaisie] = useState<SaisiePaiement>({
    montant: Number(fiche.reste_a_payer) > 0 ? Number(fiche.reste_a_payer) : "",
    date: dateDuJour(),
    mode: modes.includes(habituel) ? habituel : (modes[0] ?? ""),
    referenceTransaction: "",
  });
  const [donnees, setDonnees] = useState<DonneesBaux | null>(null);
  const [erreur, setErreur] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [enCours, setEnCours] = useState(false);
  useEffect(() => {
    void lireDonneesBaux(ctx).then(setDonnees);
    // Read once when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const changer = (modif: Partial<SaisiePaiement>) => {
    setSaisie((s) => ({ ...s, ...modif }));
    setConfirmation("");
  };
  const bail = donnees ? bailDe(fiche.numero_bail, donnees.baux) : undefined;
  // A lease's receipt may take what the whole lease owes; beyond that, the money is an advance.
  const reste =
    bail && donnees
      ? Math.max(0, compteDe(bail, donnees).solde)
      : Math.max(0, Number(fiche.reste_a_payer) || 0);

  async function valider() {
    if (!donnees) return;
    setEnCours(true);
    try {
      const v = verifierPaiement(fiche, saisie, {
        id,
        collecteur: ctx.utilisateur,
        reste,
        devise: ctx.devise,
        confirme: Boolean(confirmation),
      });
      if (!v.ok) {
        if ("confirmation" in v) {
          setConfirmation(v.confirmation);
          setErreur("");
        } else setErreur(v.erreur);
        return;
      }
      const r = await ctx.enregistrer(TABLE_TRESORERIE, v.mouvement);
      if (!r.ok) {
        setErreur(r.message || "Encaissement non appliqué.");
        return;
      }
      const apres = quittancesAvecPaiements(
        donnees.quittances,
        [...donnees.mouvements, v.mouvement],
        cleAujourdhui(),
      ).find((q) => q.id === fiche.id);
      const restant = Number(apres?.reste_a_payer) || 0;
      const credit = bail
        ? Math.max(
            0,
            -compteDe(bail, { ...donnees, mouvements: [...donnees.mouvements, v.mouvement as Fiche] }).solde,
          )
        : 0;
      const suite = [
        restant === 0 ? "loyer soldé" : `reste ${formaterMontant(restant, ctx.devise)}`,
        credit > 0 ? `avance de ${formaterMontant(credit, ctx.devise)} sur le bail` : "",
      ]
        .filter(Boolean)
        .join(", ");
      fermer();
      await ctx.apresModification();
      ctx.informer(
        `Encaissement de ${formaterMontant(Number(saisie.montant), ctx.devise)} enregistré (${suite}).`,
        "succes",
      );
    } catch (e) {
      setErreur(`Encaissement non appliqué : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  const ref = texte(fiche.reference_loyer);
  return (
    <Dialogue
      className="dialogue-loyer"
      titre={`Encaisser — ${ref}`}
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue enCours={enCours || !donnees} fermer={fermer} onValider={() => void valider()}>
          {confirmation ? "Confirmer l'encaissement" : "Encaisser"}
        </ActionsDialogue>
      }
    >
      <p className="muet">{`${texte(fiche.locataire_nom)} — ${texte(fiche.periode_loyer)} — reste ${formaterMontant(Number(fiche.reste_a_payer) || 0, ctx.devise)}${bail ? ` — dû sur le bail : ${formaterMontant(reste, ctx.devise)}` : ""}`}</p>
      <ChampMontant
        libelle={`Montant encaissé (${ctx.devise})`}
        valeur={saisie.montant}
        onChange={(montant) => changer({ montant })}
      />
      <ChampDate libelle="Date d'encaissement" valeur={saisie.date} onChange={(date) => changer({ date })} />
      <ChampModeReglement modes={modes} valeur={saisie.mode} onChange={(mode) => changer({ mode })} />
      <label className="champ-boite">
        <span className="libelle">Réf. transaction Mobile Money (facultatif)</span>
        <input
          className="champ"
          value={saisie.referenceTransaction}
          onChange={(e) => changer({ referenceTransaction: e.target.value })}
        />
      </label>
      <p className="muet">{`Encaissé par : ${ctx.utilisateur}`}</p>
      {confirmation ? (
        <p role="alert" className="avertissement">
          {confirmation}
        </p>
      ) : null}
      <ErreurDialogue erreur={erreur} />
    </Dialogue>
  );
}
