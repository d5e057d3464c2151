// "Encaisser le dépôt de garantie": the deposit received, as a treasury movement "Caution reçue" tied to the
// lease. Held, never income.
import { useState } from "react";
import { dateDuJour, formaterMontant, nouvelUuid, valeurNumerique, type Fiche } from "../core";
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
import { depotDetenu, verifierDepot, type SaisieDepot } from "./caution";
import { texte } from "./compte";
import { stockees, TABLE_LOYERS, TABLE_TRESORERIE } from "./operations";

export const TITRE_DEPOT = "Encaisser le dépôt de garantie";

export function DialogueDepot({
  ctx,
  bail,
  fermer,
}: {
  ctx: ContexteModule;
  bail: Fiche;
  fermer: () => void;
}) {
  const modes = modesPaiement();
  const habituel = texte(bail.mode_paiement);
  // One id per dialog: a second click writes the same record.
  const [id] = useState(() => nouvelUuid());
  const numero = texte(bail.numero_bail);
  const detenu = depotDetenu(
    numero,
    stockees(ctx.references[TABLE_LOYERS] ?? []),
    ctx.references[TABLE_TRESORERIE] ?? [],
  );
  const prevu = valeurNumerique(bail.depot_garantie);
  const [saisie, setSaisie] = useState<SaisieDepot>({
    montant: prevu - detenu > 0 ? prevu - detenu : "",
    date: dateDuJour(),
    mode: modes.includes(habituel) ? habituel : (modes[0] ?? ""),
  });
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const changer = (m: Partial<SaisieDepot>) => setSaisie((s) => ({ ...s, ...m }));

  async function valider() {
    setEnCours(true);
    try {
      const v = verifierDepot(bail, saisie, { id, collecteur: ctx.utilisateur });
      if (!v.ok) {
        setErreur(v.erreur);
        return;
      }
      const r = await ctx.enregistrer(TABLE_TRESORERIE, v.mouvement);
      if (!r.ok) {
        setErreur(r.message || "Dépôt de garantie non enregistré.");
        return;
      }
      fermer();
      await ctx.apresModification();
      ctx.informer(
        `Dépôt de garantie de ${formaterMontant(Number(saisie.montant), ctx.devise)} enregistré : il est détenu pour ${texte(bail.locataire_nom)} jusqu'à la clôture du bail.`,
        "succes",
      );
    } catch (e) {
      setErreur(`Dépôt de garantie non enregistré : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <Dialogue
      className="dialogue-loyer"
      titre={`${TITRE_DEPOT} — ${numero}`}
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue enCours={enCours} fermer={fermer} onValider={() => void valider()}>
          Encaisser le dépôt
        </ActionsDialogue>
      }
    >
      <p className="muet">{`${texte(bail.locataire_nom)} — prévu au bail : ${formaterMontant(prevu, ctx.devise)} — déjà détenu : ${formaterMontant(detenu, ctx.devise)}`}</p>
      <ChampMontant
        libelle={`Montant reçu (${ctx.devise})`}
        valeur={saisie.montant}
        onChange={(montant) => changer({ montant })}
      />
      <ChampDate libelle="Date de réception" valeur={saisie.date} onChange={(date) => changer({ date })} />
      <ChampModeReglement modes={modes} valeur={saisie.mode} onChange={(mode) => changer({ mode })} />
      <ErreurDialogue erreur={erreur} />
    </Dialogue>
  );
}
