// Card "Créer un collaborateur": the form keeps its content on a refusal and empties the secrets on success.
import { useState, type FormEvent, type ReactNode } from "react";
import { filtrerPin } from "../comptes/crypto";
import { ChampLibelle } from "../ui";
import type { SaisieCollaborateur } from "./collaborateurs";

const ROLES: { valeur: SaisieCollaborateur["role"]; libelle: string }[] = [
  { valeur: "gestionnaire", libelle: "Gestionnaire (écriture + suppression + audit)" },
  { valeur: "operateur", libelle: "Opérateur (saisie, sans suppression)" },
  { valeur: "lecteur", libelle: "Lecteur (consultation seule)" },
];

export interface ProprietesFormulaireCollaborateur {
  telephoneInitial: string;
  /** True when the account was created: the name, identifier, password and PIN are emptied. */
  onCreer: (saisie: SaisieCollaborateur, nomWifi: string) => Promise<boolean>;
}

export function FormulaireCollaborateur({ telephoneInitial, onCreer }: ProprietesFormulaireCollaborateur) {
  const [saisie, setSaisie] = useState<SaisieCollaborateur>({
    nomComplet: "",
    identifiant: "",
    motDePasse: "",
    pin: "",
    role: "operateur",
    telephone: telephoneInitial,
  });
  const [nomWifi, setNomWifi] = useState("Wi-Fi Équipe");
  const [occupe, setOccupe] = useState(false);
  const changer = (c: Partial<SaisieCollaborateur>) => setSaisie((s) => ({ ...s, ...c }));

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    try {
      if (await onCreer(saisie, nomWifi))
        changer({ nomComplet: "", identifiant: "", motDePasse: "", pin: "" });
    } finally {
      setOccupe(false);
    }
  }

  const champ = (id: string, libelle: string, controle: ReactNode) => (
    <ChampLibelle id={id} libelle={libelle}>
      {controle}
    </ChampLibelle>
  );

  return (
    <form className="carte pile" aria-labelledby="equipe-creation-titre" onSubmit={soumettre} noValidate>
      <h2 id="equipe-creation-titre">Créer un collaborateur & générer son invitation (15 min)</h2>
      <div className="grille-saisie">
        {champ(
          "equipe-nom",
          "Nom complet *",
          <input
            id="equipe-nom"
            className="champ"
            type="text"
            value={saisie.nomComplet}
            onChange={(e) => changer({ nomComplet: e.target.value })}
          />,
        )}
        {champ(
          "equipe-identifiant",
          "Identifiant *",
          <input
            id="equipe-identifiant"
            className="champ"
            type="text"
            autoCapitalize="none"
            autoComplete="off"
            value={saisie.identifiant}
            onChange={(e) => changer({ identifiant: e.target.value })}
          />,
        )}
        {champ(
          "equipe-mdp",
          "Mot de passe *",
          <input
            id="equipe-mdp"
            className="champ"
            type="password"
            autoComplete="new-password"
            placeholder="6 caractères min."
            value={saisie.motDePasse}
            onChange={(e) => changer({ motDePasse: e.target.value })}
          />,
        )}
        {champ(
          "equipe-pin",
          "PIN (6 chiffres) *",
          <input
            id="equipe-pin"
            className="champ"
            type="password"
            inputMode="numeric"
            autoComplete="new-password"
            maxLength={6}
            value={saisie.pin}
            onChange={(e) => changer({ pin: filtrerPin(e.target.value) })}
          />,
        )}
        {champ(
          "equipe-role",
          "Rôle",
          <select
            id="equipe-role"
            className="champ"
            value={saisie.role}
            onChange={(e) => changer({ role: e.target.value as SaisieCollaborateur["role"] })}
          >
            {ROLES.map((r) => (
              <option key={r.valeur} value={r.valeur}>
                {r.libelle}
              </option>
            ))}
          </select>,
        )}
        {champ(
          "equipe-telephone",
          "N° WhatsApp",
          <input
            id="equipe-telephone"
            className="champ"
            type="tel"
            value={saisie.telephone}
            onChange={(e) => changer({ telephone: e.target.value })}
          />,
        )}
        {champ(
          "equipe-wifi",
          "Nom Wi-Fi",
          <input
            id="equipe-wifi"
            className="champ"
            type="text"
            value={nomWifi}
            onChange={(e) => setNomWifi(e.target.value)}
          />,
        )}
      </div>
      <div>
        <button type="submit" className="btn btn-primaire" disabled={occupe}>
          Créer collaborateur & invitation 15 min
        </button>
      </div>
    </form>
  );
}
