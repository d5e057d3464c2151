import { useId, useState, type ChangeEvent, type FormEvent } from "react";
import type { ProprietesAssistant } from "./contrats";
import { filtrerPin, estPinValide } from "../comptes/crypto";
import { effacerBrouillon, ecrireBrouillon, lireBrouillon, type BrouillonAssistant } from "./brouillon";
import { creerCompteProprietaire } from "../comptes/compteProprietaire";
import { DialogueSauvegarde } from "./DialogueSauvegarde";
import { EnTeteMarque } from "./EnTeteMarque";
import { BoutonFichier, ChampLibelle, MessageErreur } from "../ui";
import { ListePays } from "./ListePays";
import { ecrireMarqueurSession } from "./session";
import { erreurRestauration, restaurerSauvegarde } from "./sauvegarde";
import { structureDepuisAssistant } from "../core/structure";
import "./protection.css";

export const MESSAGES_ASSISTANT = {
  identifiantVide: "L'identifiant Propriétaire est obligatoire.",
  pinInvalide: "Le code PIN doit comporter exactement 6 chiffres.",
  pinsDifferents: "Les deux codes PIN ne correspondent pas.",
  avertissementPin:
    "Un code PIN oublié ne peut pas être récupéré. Exportez régulièrement une sauvegarde chiffrée " +
    "(Paramètres) : c'est elle qui garde vos données en sécurité.",
} as const;

type ChampTexte = Exclude<keyof BrouillonAssistant, "etape">;

const ETAPE_2: [ChampTexte, string][] = [
  ["nomOrganisme", "Nom de votre structure"],
  ["villeSignature", "Ville de signature"],
  ["signataireNom", "Nom complet du signataire"],
  ["signataireFonction", "Fonction du signataire"],
];

/** Two-step first-run wizard. Its progress survives a closed window; the PIN never leaves memory. */
export function AssistantPremierDemarrage({ onTermine, onRestaure }: ProprietesAssistant) {
  const [brouillon, setBrouillon] = useState(lireBrouillon);
  const [pin, setPin] = useState("");
  const [confirmationPin, setConfirmationPin] = useState("");
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const ids = { identifiant: useId(), pin: useId(), confirmation: useId(), pays: useId() };
  const idEtape2 = useId();
  // A new computer may start from a backup of the old one instead of an empty account.
  const [sauvegarde, setSauvegarde] = useState<Blob | null>(null);

  async function choisirSauvegarde(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = "";
    if (!fichier) return;
    setSauvegarde(fichier);
  }

  async function restaurer(phrase: string) {
    await restaurerSauvegarde(sauvegarde ?? "", phrase, "proprietaire").catch((err: unknown) => {
      throw erreurRestauration(err);
    });
    effacerBrouillon();
    setSauvegarde(null);
    onRestaure?.();
  }

  function modifier(changement: Partial<BrouillonAssistant>) {
    const suivant = { ...brouillon, ...changement };
    setBrouillon(suivant);
    ecrireBrouillon(suivant);
  }

  const texte = (champ: ChampTexte) => ({
    value: brouillon[champ],
    onChange: (e: { target: { value: string } }) => modifier({ [champ]: e.target.value }),
  });

  async function creer(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    setErreur("");
    const identifiant = brouillon.identifiant.trim();
    if (!identifiant) return setErreur(MESSAGES_ASSISTANT.identifiantVide);
    if (!estPinValide(pin)) return setErreur(MESSAGES_ASSISTANT.pinInvalide);
    // A mistyped PIN would lock the owner out for good: it is typed twice.
    if (confirmationPin !== pin) return setErreur(MESSAGES_ASSISTANT.pinsDifferents);
    setEnCours(true);
    try {
      const compte = await creerCompteProprietaire(identifiant, pin, structureDepuisAssistant(brouillon));
      ecrireMarqueurSession(compte.id);
      effacerBrouillon();
      onTermine(compte);
    } catch (err) {
      // Nothing half-made is shown as done: the wizard stays, with the reason.
      setErreur(`Création du compte impossible : ${err instanceof Error ? err.message : String(err)}`);
      setEnCours(false);
    }
  }

  const boutonCreer = (
    <button type="submit" className="btn btn-primaire" disabled={enCours}>
      Créer le compte et démarrer
    </button>
  );

  return (
    <main className="protection-page">
      <form className="carte protection-carte pile" onSubmit={creer} noValidate>
        <EnTeteMarque sousTitre="Initialisation de l'appareil maître" />
        {brouillon.etape === 1 ? (
          <>
            <ChampLibelle id={ids.identifiant} libelle="Identifiant du Propriétaire *">
              <input
                id={ids.identifiant}
                className="champ"
                type="text"
                autoCapitalize="none"
                {...texte("identifiant")}
              />
            </ChampLibelle>
            <ChampLibelle id={ids.pin} libelle="Code PIN personnel (6 chiffres) *">
              <input
                id={ids.pin}
                className="champ protection-pin"
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                maxLength={6}
                value={pin}
                onChange={(e) => setPin(filtrerPin(e.target.value))}
              />
            </ChampLibelle>
            <ChampLibelle id={ids.confirmation} libelle="Confirmer le code PIN *">
              <input
                id={ids.confirmation}
                className="champ protection-pin"
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                maxLength={6}
                value={confirmationPin}
                onChange={(e) => setConfirmationPin(filtrerPin(e.target.value))}
              />
            </ChampLibelle>
            <p className="protection-avertissement">{MESSAGES_ASSISTANT.avertissementPin}</p>
            <ChampLibelle id={ids.pays} libelle="Pays et devise (CFA / RDC hors ligne) *">
              <ListePays
                id={ids.pays}
                valeur={brouillon.paysCode}
                onChange={(paysCode) => modifier({ paysCode })}
              />
            </ChampLibelle>
          </>
        ) : (
          ETAPE_2.map(([champ, libelle]) => (
            <ChampLibelle key={champ} id={`${idEtape2}-${champ}`} libelle={libelle}>
              <input id={`${idEtape2}-${champ}`} className="champ" type="text" {...texte(champ)} />
            </ChampLibelle>
          ))
        )}
        <MessageErreur message={erreur} />
        <div className="rangee">
          {brouillon.etape === 1 ? (
            <button type="button" className="btn btn-secondaire" onClick={() => modifier({ etape: 2 })}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="btn btn-secondaire" onClick={() => modifier({ etape: 1 })}>
              Précédent
            </button>
          )}
          {boutonCreer}
        </div>
        {onRestaure ? (
          <div className="rangee">
            <BoutonFichier
              libelleFichier="Restaurer une sauvegarde"
              accept="application/json,.json"
              onChange={(e) => void choisirSauvegarde(e)}
            >
              Restaurer une sauvegarde
            </BoutonFichier>
          </div>
        ) : null}
      </form>
      {sauvegarde !== null ? (
        <DialogueSauvegarde mode="restauration" onFermer={() => setSauvegarde(null)} onValider={restaurer} />
      ) : null}
    </main>
  );
}
