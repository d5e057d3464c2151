// State and steps of the collaborator's connection screen: join with an invitation code, then sign in
// (with the personal secrets chosen at first access). Secrets leave the browser only as PBKDF2 digests.
import { chaine } from "../core";
import { useState } from "react";
import { empreinteSecret, ErreurEmpreinte, selAleatoire } from "../comptes";
import { cleFileAttente } from "./fileAttente";
import { libelleAppareil, stockerCleFile, type ApiWifi, type ResultatRequete } from "./requetesWifi";

export const MESSAGES_CONNEXION = {
  codeInvalide: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
  codeRefuse: "Code d'invitation refusé par l'appareil maître.",
  rejoindreReseau: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: "Saisissez votre identifiant collaborateur.",
  pinInvalide: "Saisissez votre code PIN à 6 chiffres.",
  compteIntrouvable: "Compte collaborateur introuvable sur l'appareil maître.",
  premierAcces:
    "Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.",
  motDePasseVide: "Saisissez votre mot de passe.",
  nouveauMdpCourt: "Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.",
  confirmationMdp: "La confirmation du nouveau mot de passe ne correspond pas.",
  mdpIdentique: "Choisissez un mot de passe différent du mot de passe initial.",
  nouveauPin: "Votre nouveau PIN personnel doit comporter exactement 6 chiffres.",
  confirmationPin: "La confirmation du nouveau PIN ne correspond pas.",
  pinIdentique: "Choisissez un PIN personnel différent du PIN initial.",
  connexionRefusee: "Connexion refusée par l'appareil maître.",
  connexionReseau: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
  calculEmpreintes: "Sécurisation de vos codes sur cet appareil (quelques secondes)…",
  envoiConnexion: "Vérification de vos accès par l'appareil maître…",
} as const;

/** What failed on this device, said as such: a local fault is never blamed on the network. */
export function messageErreurLocale(etape: string, e: unknown): string {
  if (e instanceof ErreurEmpreinte) return e.message;
  const raison = e instanceof Error ? e.message : String(e);
  return `${etape} impossible sur cet appareil : ${raison || "erreur inconnue"}.`;
}

const SIX_CHIFFRES = /^\d{6}$/;

export const chiffresSeulement = (v: string, max = 6) => v.replace(/\D/g, "").slice(0, max);

export interface Saisies {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMdp: string;
  confirmationMdp: string;
  nouveauPin: string;
  confirmationPin: string;
}

/** The first-access checks, in their order; "" when everything is in order. */
export function erreurPremierAcces(s: Saisies, aMotDePasse: boolean): string {
  if (s.nouveauMdp.length < 6) return MESSAGES_CONNEXION.nouveauMdpCourt;
  if (s.confirmationMdp !== s.nouveauMdp) return MESSAGES_CONNEXION.confirmationMdp;
  if (aMotDePasse && s.nouveauMdp === s.motDePasse) return MESSAGES_CONNEXION.mdpIdentique;
  if (!SIX_CHIFFRES.test(s.nouveauPin)) return MESSAGES_CONNEXION.nouveauPin;
  if (s.confirmationPin !== s.nouveauPin) return MESSAGES_CONNEXION.confirmationPin;
  if (s.nouveauPin === s.pin) return MESSAGES_CONNEXION.pinIdentique;
  return "";
}

export type Onglet = "rejoindre" | "connexion";

export function useConnexionEquipe(
  api: ApiWifi,
  inviteInitial: string,
  onConnecte: (r: ResultatRequete, cleFile: string) => void,
) {
  const [onglet, setOnglet] = useState<Onglet>("rejoindre");
  const [code, setCode] = useState(() => chiffresSeulement(inviteInitial));
  const [codeRejoint, setCodeRejoint] = useState("");
  const [nom, setNom] = useState("");
  const [sel, setSel] = useState("");
  const [aMotDePasse, setAMotDePasse] = useState(true);
  const [premierAcces, setPremierAcces] = useState(false);
  const [info, setInfo] = useState("");
  const [erreur, setErreur] = useState("");
  const [attente, setAttente] = useState(false);
  /** What the sign-in is doing while the button waits: the digests take seconds on a phone over http. */
  const [progression, setProgression] = useState("");
  const [saisies, setSaisies] = useState<Saisies>({
    identifiant: "",
    motDePasse: "",
    pin: "",
    nouveauMdp: "",
    confirmationMdp: "",
    nouveauPin: "",
    confirmationPin: "",
  });
  const appareil = libelleAppareil(navigator.userAgent);

  function changerOnglet(o: Onglet) {
    setErreur("");
    if (o === "connexion") {
      setCodeRejoint("");
      setSel("");
      setAMotDePasse(true);
      setPremierAcces(false);
    }
    setOnglet(o);
  }

  function saisir(cle: keyof Saisies, valeur: string) {
    setSaisies((s) => ({ ...s, [cle]: valeur }));
    // Another identifier has another salt.
    if (cle === "identifiant") setSel("");
  }

  async function rejoindre() {
    setErreur("");
    setInfo("");
    const c = code.trim();
    if (!SIX_CHIFFRES.test(c)) return setErreur(MESSAGES_CONNEXION.codeInvalide);
    setAttente(true);
    try {
      const r = await api.rejoindre(c, appareil);
      if (r.reseau) return setErreur(MESSAGES_CONNEXION.rejoindreReseau);
      if (r.ok !== true || !chaine(r.identifiant) || typeof r.sel_hex !== "string") {
        return setErreur(chaine(r.erreur) || MESSAGES_CONNEXION.codeRefuse);
      }
      const affiche = chaine(r.nom_complet) || chaine(r.identifiant);
      setSaisies((s) => ({ ...s, identifiant: chaine(r.identifiant) }));
      setNom(affiche);
      setSel(r.sel_hex);
      setAMotDePasse(r.a_mot_de_passe === true);
      setPremierAcces(r.premier_acces === true);
      setCodeRejoint(c);
      setInfo(
        r.premier_acces === true
          ? `Invitation validée pour ${affiche}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
          : `Invitation validée pour ${affiche}. Saisissez vos identifiants.`,
      );
      setOnglet("connexion");
    } catch (e) {
      setErreur(messageErreurLocale("Validation du code", e));
    } finally {
      setAttente(false);
    }
  }

  async function connecter() {
    setErreur("");
    const identifiant = saisies.identifiant.trim().toLowerCase();
    if (!identifiant) return setErreur(MESSAGES_CONNEXION.identifiantVide);
    if (!SIX_CHIFFRES.test(saisies.pin)) return setErreur(MESSAGES_CONNEXION.pinInvalide);
    setAttente(true);
    try {
      let selCompte = sel;
      let avecMdp = aMotDePasse;
      let premier = premierAcces;
      if (!selCompte) {
        const r = await api.sel(identifiant);
        if (r.reseau) return setErreur(MESSAGES_CONNEXION.connexionReseau);
        if (r.ok !== true || typeof r.sel_hex !== "string") {
          return setErreur(chaine(r.erreur) || MESSAGES_CONNEXION.compteIntrouvable);
        }
        selCompte = r.sel_hex;
        avecMdp = r.a_mot_de_passe === true;
        premier = r.premier_acces === true;
        setSel(selCompte);
        setAMotDePasse(avecMdp);
        setPremierAcces(premier);
        if (premier && (!saisies.nouveauMdp || !saisies.nouveauPin)) {
          return setErreur(MESSAGES_CONNEXION.premierAcces);
        }
      }
      if (avecMdp && !saisies.motDePasse) return setErreur(MESSAGES_CONNEXION.motDePasseVide);
      if (premier) {
        const e = erreurPremierAcces(saisies, avecMdp);
        if (e) return setErreur(e);
      }
      const nouveaux = premier && SIX_CHIFFRES.test(saisies.nouveauPin);
      const nouveauSel = nouveaux ? selAleatoire() : "";
      setProgression(MESSAGES_CONNEXION.calculEmpreintes);
      // Every digest of the step at once: without WebCrypto each one runs in its own worker.
      const [pinHash, mdpHash, nouveauPinHash, nouveauMdpHash] = await Promise.all([
        empreinteSecret(saisies.pin, selCompte),
        avecMdp ? empreinteSecret(saisies.motDePasse, selCompte) : "",
        nouveaux ? empreinteSecret(saisies.nouveauPin, nouveauSel) : "",
        nouveaux && saisies.nouveauMdp.length >= 6 ? empreinteSecret(saisies.nouveauMdp, nouveauSel) : "",
      ]);
      const corps: Record<string, string> = {
        identifiant,
        pin_hash_hex: pinHash,
        mot_de_passe_hash_hex: mdpHash,
        code_invite: codeRejoint,
        nouveau_sel_hex: nouveauSel,
        nouveau_pin_hash_hex: nouveauPinHash,
        nouveau_mdp_hash_hex: nouveauMdpHash,
        device_label: appareil,
      };
      setProgression(MESSAGES_CONNEXION.envoiConnexion);
      const r = await api.connecter(corps);
      if (r.reseau) return setErreur(MESSAGES_CONNEXION.connexionReseau);
      if (r.ok !== true || !chaine(r.token) || r.compte === null || typeof r.compte !== "object") {
        return setErreur(chaine(r.erreur) || MESSAGES_CONNEXION.connexionRefusee);
      }
      // The PIN that opens the next sessions (the new one on a first access) seals this account's queue.
      const cle = cleFileAttente(identifiant, corps.nouveau_pin_hash_hex || corps.pin_hash_hex);
      stockerCleFile(cle);
      onConnecte(r, cle);
    } catch (e) {
      setErreur(messageErreurLocale("Connexion", e));
    } finally {
      setProgression("");
      setAttente(false);
    }
  }

  return {
    onglet,
    changerOnglet,
    code,
    setCode: (v: string) => setCode(chiffresSeulement(v)),
    codeRejoint,
    nom,
    aMotDePasse,
    premierAcces,
    info,
    erreur,
    attente,
    progression,
    saisies,
    saisir,
    rejoindre,
    connecter,
  };
}
