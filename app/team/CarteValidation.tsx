// Card "Vérifier un code d'invitation": a code typed on the main device is checked and marked as used.
import { useState, type FormEvent } from "react";
import { filtrerPin } from "../comptes/crypto";

export function CarteValidation({ onValider }: { onValider: (code: string) => Promise<boolean> }) {
  const [code, setCode] = useState("");
  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (await onValider(code)) setCode("");
  }
  return (
    <form className="carte pile" aria-labelledby="equipe-validation-titre" onSubmit={soumettre} noValidate>
      <h2 id="equipe-validation-titre">Vérifier un code d'invitation (15 minutes)</h2>
      <div className="rangee">
        <input
          className="champ equipe-code"
          type="text"
          inputMode="numeric"
          maxLength={6}
          placeholder="Code à 6 chiffres"
          aria-label="Code à 6 chiffres"
          value={code}
          onChange={(e) => setCode(filtrerPin(e.target.value))}
        />
        <button type="submit" className="btn btn-primaire">
          Valider l'invitation
        </button>
      </div>
    </form>
  );
}
