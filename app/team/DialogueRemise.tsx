// "Remise d'espèces": the cash a collaborator hands over to the owner, recorded as a treasury record of its
// own (neither income nor expense) through the one save path; what he holds drops by as much.
import { useState } from "react";
import { verifierRemise, type SaisieRemise } from "../baux";
import {
  afficherNombre,
  dateDuJour,
  formaterMontant,
  lireNombreSaisi,
  nouvelUuid,
  TABLE_TRESORERIE,
} from "../core";
import type { Depot } from "../depot";
import { Dialogue, MessageErreur } from "../ui";

export function DialogueRemise({
  collaborateur,
  detenu,
  devise,
  utilisateur,
  depot,
  onEnregistree,
  fermer,
}: {
  collaborateur: string;
  detenu: number;
  devise: string;
  utilisateur: string;
  depot: Depot;
  onEnregistree: (message: string) => void | Promise<void>;
  fermer: () => void;
}) {
  // Chosen once per dialog: a handover sent twice is one record.
  const [id] = useState(() => nouvelUuid());
  const [saisie, setSaisie] = useState<SaisieRemise>({
    collaborateur,
    montant: detenu > 0 ? detenu : "",
    date: dateDuJour(),
  });
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const changer = (modif: Partial<SaisieRemise>) => {
    setSaisie((s) => ({ ...s, ...modif }));
    setErreur("");
  };

  async function valider() {
    const v = verifierRemise(saisie, { id, detenu, devise, utilisateur });
    if (!v.ok) {
      setErreur(v.erreur);
      return;
    }
    setEnCours(true);
    try {
      const r = await depot.enregistrer({ table: TABLE_TRESORERIE, valeurs: v.mouvement, utilisateur });
      if (!r.ok) {
        setErreur(r.message || "Remise non enregistrée.");
        return;
      }
      const montant = Number(v.mouvement.montant_mvt);
      await onEnregistree(
        `Remise d'espèces de ${formaterMontant(montant, devise)} enregistrée pour ${collaborateur} (reste détenu : ${formaterMontant(detenu - montant, devise)}).`,
      );
    } catch (e) {
      setErreur(`Remise non enregistrée : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <Dialogue
      titre="Remise d'espèces"
      onFermer={enCours ? undefined : fermer}
      actions={
        <>
          <button type="button" className="btn btn-secondaire" onClick={fermer} disabled={enCours}>
            Annuler
          </button>
          <button
            type="button"
            className="btn btn-primaire"
            onClick={() => void valider()}
            disabled={enCours}
          >
            Enregistrer la remise
          </button>
        </>
      }
    >
      <p className="muet">{`${collaborateur} détient ${formaterMontant(detenu, devise)} en espèces.`}</p>
      <label className="champ-boite">
        <span className="libelle">{`Montant remis (${devise})`}</span>
        <input
          className="champ"
          inputMode="numeric"
          value={afficherNombre(saisie.montant, "montant", false)}
          onChange={(e) => changer({ montant: lireNombreSaisi(e.target.value, false) })}
        />
      </label>
      <label className="champ-boite">
        <span className="libelle">Date de remise</span>
        <input
          className="champ"
          placeholder="JJ/MM/AAAA"
          value={saisie.date}
          onChange={(e) => changer({ date: e.target.value })}
        />
      </label>
      <MessageErreur message={erreur} />
    </Dialogue>
  );
}
