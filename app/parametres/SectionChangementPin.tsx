// Settings section where the signed-in account changes its PIN.
import { useId, useState, type FormEvent } from "react";
import { changerPin, type DemandeChangementPin } from "../comptes/changementPin";
import { filtrerPin } from "../comptes/crypto";
import { ChampLibelle, MessageErreur } from "../ui";

const CHAMPS: [keyof DemandeChangementPin, string][] = [
  ["actuel", "Code PIN actuel *"],
  ["nouveau", "Nouveau code PIN (6 chiffres) *"],
  ["confirmation", "Confirmer le nouveau code PIN *"],
];

const VIDE: DemandeChangementPin = { actuel: "", nouveau: "", confirmation: "" };

export function SectionChangementPin({
  idCompte,
  onInfo,
}: {
  idCompte: string;
  onInfo: (t: string) => void;
}) {
  const [saisie, setSaisie] = useState(VIDE);
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const id = useId();

  async function valider(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    setEnCours(true);
    try {
      const r = await changerPin(idCompte, saisie);
      if (!r.ok) return setErreur(r.message);
      setSaisie(VIDE);
      setErreur("");
      onInfo(r.message);
    } catch (err) {
      setErreur(`Changement du code PIN impossible : ${err instanceof Error ? err.message : String(err)}`);
    } finally {
      setEnCours(false);
    }
  }

  return (
    <section id="parametres-pin" className="carte protection-section">
      <form className="pile" aria-labelledby={`${id}-titre`} onSubmit={valider} noValidate>
        <h2 id={`${id}-titre`}>Code PIN</h2>
        <div className="grille-saisie">
          {CHAMPS.map(([cle, libelle]) => (
            <ChampLibelle key={cle} id={`${id}-${cle}`} libelle={libelle}>
              <input
                id={`${id}-${cle}`}
                className="champ protection-pin"
                type="password"
                inputMode="numeric"
                autoComplete={cle === "actuel" ? "current-password" : "new-password"}
                maxLength={6}
                value={saisie[cle]}
                onChange={(e) => {
                  setSaisie({ ...saisie, [cle]: filtrerPin(e.target.value) });
                  setErreur("");
                }}
              />
            </ChampLibelle>
          ))}
        </div>
        <MessageErreur message={erreur} />
        <div>
          <button type="submit" className="btn btn-primaire" disabled={enCours}>
            Changer le code PIN
          </button>
        </div>
      </form>
    </section>
  );
}
