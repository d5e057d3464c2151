import { useId, useState, type FormEvent } from "react";
import type { ProprietesEcranPin } from "./contrats";
import { ChampLibelle, Icone, MessageErreur } from "../ui";
import { empreinteSecret, estPinValide, filtrerPin } from "../comptes/crypto";
import { EnTeteMarque } from "./EnTeteMarque";
import { ecrireMarqueurSession } from "./session";
import "./protection.css";

export const RAISON_PAR_DEFAUT = "Session verrouillée — Déverrouillage local par PIN";

export const MESSAGES_PIN = {
  identifiantVide: "Sélectionnez ou saisissez votre identifiant.",
  pinIncomplet: "Saisissez votre code PIN personnel à 6 chiffres.",
  introuvable: "Identifiant introuvable sur cet appareil.",
  revoque: "Ce compte a été révoqué par le Propriétaire.",
  pinFaux: "Code PIN incorrect. Veuillez réessayer.",
  // Only when the page has no web cryptography (not a secure context).
  echecVerification: "Vérification du code PIN impossible sur cet appareil.",
} as const;

export function statutPin(nombreChiffres: number, verification: boolean): string {
  if (verification) return "Vérification sécurisée…";
  if (nombreChiffres === 0) return "Saisissez vos 6 chiffres";
  if (nombreChiffres < 6) return `${nombreChiffres} / 6 chiffres saisis`;
  return "PIN complet — prêt à déverrouiller";
}

/** PIN screen: no attempt counter and no delay, a PIN can be tried again at once. */
export function EcranPin({ comptes, raison, onDeverrouille }: ProprietesEcranPin) {
  const actifs = comptes.filter((c) => c.actif);
  const [identifiant, setIdentifiant] = useState(
    () => actifs[0]?.identifiant ?? comptes[0]?.identifiant ?? "",
  );
  const [pin, setPin] = useState("");
  const [erreur, setErreur] = useState("");
  const [verification, setVerification] = useState(false);
  const idCompte = useId();
  const idPin = useId();
  const idStatut = useId();

  async function deverrouiller(e: FormEvent) {
    e.preventDefault();
    if (verification) return;
    const cherche = identifiant.trim().toLowerCase();
    if (!cherche) return setErreur(MESSAGES_PIN.identifiantVide);
    if (!estPinValide(pin)) return setErreur(MESSAGES_PIN.pinIncomplet);
    const compte = comptes.find((c) => c.identifiant.toLowerCase() === cherche);
    if (!compte) return setErreur(MESSAGES_PIN.introuvable);
    if (!compte.actif) return setErreur(MESSAGES_PIN.revoque);
    setErreur("");
    setVerification(true);
    let empreinte: string;
    try {
      empreinte = await empreinteSecret(pin, compte.sel_hex);
    } catch {
      setVerification(false);
      return setErreur(MESSAGES_PIN.echecVerification);
    }
    setVerification(false);
    if (empreinte !== compte.pin_hash_hex) {
      setPin("");
      return setErreur(MESSAGES_PIN.pinFaux);
    }
    ecrireMarqueurSession(compte.id);
    onDeverrouille(compte);
  }

  return (
    <main className="protection-page">
      <form className="carte protection-carte pile" onSubmit={deverrouiller} noValidate>
        <EnTeteMarque sousTitre={raison || RAISON_PAR_DEFAUT} />
        <ChampLibelle id={idCompte} libelle="Compte *">
          {actifs.length > 1 ? (
            <select
              id={idCompte}
              className="champ"
              value={identifiant}
              onChange={(e) => {
                setIdentifiant(e.target.value);
                setErreur("");
              }}
            >
              {actifs.map((c) => (
                <option key={c.id} value={c.identifiant}>
                  {`${c.nom_complet} (${c.identifiant})`}
                </option>
              ))}
            </select>
          ) : (
            <input
              id={idCompte}
              className="champ"
              type="text"
              autoComplete="username"
              autoCapitalize="none"
              value={identifiant}
              onChange={(e) => {
                setIdentifiant(e.target.value);
                setErreur("");
              }}
            />
          )}
        </ChampLibelle>
        <ChampLibelle id={idPin} libelle="Code PIN (6 chiffres) *">
          <input
            id={idPin}
            className="champ protection-pin"
            type="password"
            inputMode="numeric"
            autoComplete="current-password"
            placeholder="••••••"
            maxLength={6}
            aria-describedby={idStatut}
            value={pin}
            onChange={(e) => {
              setPin(filtrerPin(e.target.value));
              setErreur("");
            }}
            autoFocus
          />
          <div className="protection-points" aria-hidden="true">
            {Array.from({ length: 6 }, (_, i) => (
              <span key={i} className={i < pin.length ? "protection-point plein" : "protection-point"} />
            ))}
          </div>
          <p id={idStatut} className="aide-champ" aria-live="polite">
            {statutPin(pin.length, verification)}
          </p>
        </ChampLibelle>
        <MessageErreur message={erreur} />
        <button type="submit" className="btn btn-primaire" disabled={verification}>
          <Icone nom="cadenas" />
          {verification ? "Vérification..." : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
