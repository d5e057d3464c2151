// "Appliquer la révision": the new rent from a date, as the lease's clause gives it (the owner may correct
// both); the lease keeps the rent before it for the months billed earlier, the change is journaled, and the
// "Avis de révision du loyer" is saved for the tenant.
import { useState } from "react";
import {
  dateDuJour,
  formaterMontant,
  journaliser,
  TABLE_BAUX,
  TABLE_LOYERS,
  type Fiche,
  type ValeursFiche,
} from "../core";
import { enregistrerFichier, produirePdfDepuis, type ProfilDocument } from "../documents";
import {
  ActionsDialogue,
  ActionsTerminees,
  bienDuCode,
  ChampDate,
  ChampMontant,
  ErreurDialogue,
} from "../loyers";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import {
  definitionAvisRevision,
  derniereRevision,
  nomFichierAvisRevision,
  TITRE_AVIS_REVISION,
} from "./avisRevision";
import { texte } from "./compte";
import { lireDonneesBaux } from "./operations";
import { ficheModifiee } from "./operationsCaution";
import { prochaineRevision, quittancesAuNouveauLoyer, verifierRevision } from "./revision";

export const TITRE_REVISION = "Appliquer la révision";
export const ACTION_REVISION = "REVISION_LOYER";

/** Saves the letter of the lease's last applied revision. */
export async function exporterAvisRevision(
  bail: ValeursFiche,
  biens: readonly ValeursFiche[],
  structure: ProfilDocument,
  maintenant = new Date(),
) {
  const avis = derniereRevision(bail);
  if (!avis) return { ok: false, message: "Aucune révision appliquée à ce bail." };
  const base64 = await produirePdfDepuis((l) =>
    definitionAvisRevision(
      bail,
      avis,
      bienDuCode(bail.code_bien, biens),
      structure,
      dateDuJour(maintenant),
      l,
    ),
  );
  return enregistrerFichier(nomFichierAvisRevision(bail), "application/pdf", base64, false);
}

export function DialogueRevision({
  ctx,
  bail,
  fermer,
}: {
  ctx: ContexteModule;
  bail: Fiche;
  fermer: () => void;
}) {
  const prevue = prochaineRevision(bail, ctx.devise);
  const [date, setDate] = useState(prevue?.date ?? "");
  const [nouveau, setNouveau] = useState<number | "">(prevue?.nouveauLoyer ?? "");
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const [applique, setApplique] = useState<ValeursFiche | null>(null);
  // Receipts already prepared for the revised months, given the new rent (their number and period).
  const [revues, setRevues] = useState<string[]>([]);
  const montant = (v: number) => formaterMontant(v, ctx.devise);

  async function valider() {
    setEnCours(true);
    setErreur("");
    try {
      const v = verifierRevision(bail, { date, nouveauLoyer: nouveau, clause: prevue?.clause });
      if (!v.ok) {
        setErreur(v.erreur);
        return;
      }
      const r = await ctx.enregistrer(
        TABLE_BAUX,
        ficheModifiee(bail, v.bail),
        Number(bail.version_enregistrement) || 1,
      );
      if (!r.ok) {
        setErreur(r.message || "Révision non appliquée.");
        return;
      }
      if (!ctx.collaborateur && !ctx.modeFormation) {
        try {
          await journaliser(
            ctx.utilisateur,
            ACTION_REVISION,
            `${TABLE_BAUX}:${texte(bail.id)}`,
            `bail=${texte(bail.numero_bail)} depuis=${date.trim()} ancien=${texte(v.bail.loyer_precedent)} nouveau=${texte(v.bail.loyer_mensuel)}`,
          );
        } catch {
          // The lease is written; a journal that cannot be written must not hide that.
        }
      }
      // Months already prepared from the date on bill the new rent too, as the dialog announced.
      const faites: string[] = [];
      try {
        const quittances = await ctx.lireTable(TABLE_LOYERS);
        for (const q of quittancesAuNouveauLoyer(bail, { ...bail, ...v.bail }, quittances)) {
          const e = await ctx.enregistrer(
            TABLE_LOYERS,
            ficheModifiee(q, {}),
            Number(q.version_enregistrement) || 1,
          );
          if (e.ok) faites.push(`${texte(q.reference_loyer)} (${texte(q.periode_loyer)})`);
          else
            setErreur(
              `La quittance ${texte(q.reference_loyer)} garde l'ancien loyer : ${e.message || "enregistrement refusé."}`,
            );
        }
      } catch (e) {
        setErreur(
          `Les quittances déjà préparées gardent l'ancien loyer : ${e instanceof Error ? e.message : String(e)}`,
        );
      }
      setRevues(faites);
      setApplique({ ...bail, ...v.bail });
      await ctx.apresModification();
    } catch (e) {
      setErreur(`Révision non appliquée : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  async function lettre(b: ValeursFiche) {
    setEnCours(true);
    try {
      const d = await lireDonneesBaux(ctx);
      const r = await exporterAvisRevision(b, d.biens, ctx.structure);
      ctx.informer(r.message, r.ok ? "succes" : "erreur");
      if (!r.ok) setErreur(r.message);
    } catch (e) {
      setErreur(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  const titre = `${TITRE_REVISION} — ${texte(bail.numero_bail)}`;
  if (applique)
    return (
      <Dialogue
        className="dialogue-loyer"
        titre={titre}
        onFermer={enCours ? undefined : fermer}
        actions={
          <ActionsTerminees enCours={enCours} fermer={fermer} onDocument={() => void lettre(applique)}>
            {TITRE_AVIS_REVISION}
          </ActionsTerminees>
        }
      >
        <p role="status">{`Loyer révisé : ${montant(Number(applique.loyer_mensuel))} à compter du ${texte(applique.revision_appliquee)}.`}</p>
        {revues.length ? (
          <p>{`Déjà préparée${revues.length > 1 ? "s" : ""}, mise${revues.length > 1 ? "s" : ""} au nouveau loyer : ${revues.join(", ")}.`}</p>
        ) : null}
        <ErreurDialogue erreur={erreur} />
      </Dialogue>
    );

  return (
    <Dialogue
      className="dialogue-loyer"
      titre={titre}
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue enCours={enCours} fermer={fermer} onValider={() => void valider()}>
          {TITRE_REVISION}
        </ActionsDialogue>
      }
    >
      <p className="muet">
        {`${texte(bail.locataire_nom)} — loyer actuel : ${montant(Number(bail.loyer_mensuel) || 0)}${prevue ? ` — clause : ${prevue.clause}` : ""}`}
      </p>
      <ChampDate libelle="Date d'effet" valeur={date} onChange={setDate} />
      <ChampMontant
        libelle={`Nouveau loyer mensuel (${ctx.devise})`}
        valeur={nouveau}
        onChange={setNouveau}
      />
      <p className="muet">
        Les quittances des échéances antérieures à cette date gardent l&apos;ancien loyer ; celles déjà
        préparées à partir de cette date passent au nouveau loyer.
      </p>
      <ErreurDialogue erreur={erreur} />
    </Dialogue>
  );
}
