// "Encaisser": amount (the arrears by default), date (today), mode of payment, and the treasury movement.
import { useState } from "react";
import { afficherNombre, dateDuJour, formaterMontant, lireNombreSaisi, type Fiche } from "../core";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import { ActionsDialogue } from "./ActionsDialogue";
import { arriere, enregistrerEncaissement, modesPaiement, type SaisieEncaissement } from "./encaissement";

export function DialogueEncaissement({
  ctx,
  fiche,
  fermer,
}: {
  ctx: ContexteModule;
  fiche: Fiche;
  fermer: () => void;
}) {
  const modes = modesPaiement();
  const [saisie, setSaisie] = useState<SaisieEncaissement>({
    montant: arriere(fiche),
    date: dateDuJour(),
    mode: modes[0] ?? "",
    mouvement: true,
  });
  const [erreur, setErreur] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [enCours, setEnCours] = useState(false);
  const changer = (modif: Partial<SaisieEncaissement>) => {
    setSaisie((s) => ({ ...s, ...modif }));
    setConfirmation("");
  };

  async function valider() {
    setEnCours(true);
    try {
      const r = await enregistrerEncaissement(ctx, fiche, saisie, Boolean(confirmation));
      if (r.confirmation) {
        setConfirmation(r.confirmation);
        setErreur("");
      } else if (!r.ecrit) {
        setErreur(r.message);
      } else {
        fermer();
        await ctx.apresModification();
        ctx.informer(r.message, r.ok ? "succes" : "erreur");
      }
    } catch (e) {
      setErreur(`Encaissement non appliqué : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  const ref = String(fiche.reference_loyer ?? "");
  return (
    <Dialogue
      className="dialogue-loyer"
      titre={`Encaisser — ${ref}`}
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue enCours={enCours} fermer={fermer} onValider={() => void valider()}>
          {confirmation ? "Confirmer l'encaissement" : "Encaisser"}
        </ActionsDialogue>
      }
    >
      <p className="muet">{`${String(fiche.locataire_nom ?? "")} — ${String(fiche.periode_loyer ?? "")} — arriéré ${formaterMontant(arriere(fiche), ctx.devise)}`}</p>
      <label className="champ-boite">
        <span className="libelle">{`Montant encaissé (${ctx.devise})`}</span>
        <input
          className="champ"
          inputMode="numeric"
          // Grouped as it is typed ("50 000"), so a missing or extra zero shows at once.
          value={afficherNombre(saisie.montant, "montant", false)}
          onChange={(e) => changer({ montant: lireNombreSaisi(e.target.value, false) })}
        />
      </label>
      <label className="champ-boite">
        <span className="libelle">Date d&apos;encaissement</span>
        <input
          className="champ"
          placeholder="JJ/MM/AAAA"
          value={saisie.date}
          onChange={(e) => changer({ date: e.target.value })}
        />
      </label>
      <label className="champ-boite">
        <span className="libelle">Mode de règlement</span>
        <select className="champ" value={saisie.mode} onChange={(e) => changer({ mode: e.target.value })}>
          {modes.map((m) => (
            <option key={m} value={m}>
              {m}
            </option>
          ))}
        </select>
      </label>
      <label className="case-a-cocher">
        <input
          type="checkbox"
          checked={saisie.mouvement}
          onChange={(e) => changer({ mouvement: e.target.checked })}
        />{" "}
        Enregistrer le mouvement de trésorerie « Entrée / Loyer encaissé »
      </label>
      {confirmation ? (
        <p role="alert" className="avertissement">
          {confirmation}
        </p>
      ) : null}
      {erreur ? (
        <p role="alert" className="erreur-champ">
          {erreur}
        </p>
      ) : null}
    </Dialogue>
  );
}
