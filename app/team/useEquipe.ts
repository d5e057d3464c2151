// What the Équipe screen does: every action reports one sentence in the screen's message line.
import { useEffect, useState } from "react";
import { ouvrirWhatsApp } from "../documents";
import { copierTexte, MESSAGE_COPIE_MANUELLE } from "../plateforme/pressePapiers";
import type { Structure } from "../core/structure";
import type { TypeMessage } from "../ui";
import {
  basculerAcces,
  changerPerimetre,
  creerCollaborateur,
  inviterDeNouveau,
  messageAcces,
  messageCreation,
  messageNouvelleInvitation,
  messagePerimetre,
  validerInvitation,
  type SaisieCollaborateur,
} from "./collaborateurs";
import type { Compte } from "../comptes/compte";
import { useSession } from "../depot";
import type { SessionWifi } from "./hoteWifi";
import { messageInvitation, messageValidation, type Invitation } from "./invitations";
import { NOM_APP } from "./instantane";
import { messageRevocationEnAttente, type PartageWifi } from "./usePartageWifi";

export interface DependancesEquipe {
  structure: Structure;
  partage: PartageWifi;
  onRechargerComptes: () => void | Promise<void>;
}

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useEquipe({ partage, onRechargerComptes }: DependancesEquipe) {
  const { compte } = useSession();
  const [message, setMessage] = useState<{ texte: string; type: TypeMessage } | null>(null);
  const [nomWifi, setNomWifi] = useState("Wi-Fi Équipe");
  const [occupe, setOccupe] = useState(false);
  const info = (texte: string) => setMessage({ texte, type: "info" });
  const erreur = (texte: string) => setMessage({ texte, type: "erreur" });
  const utilisateur = compte.identifiant;
  // What the exchange reports (a refused change, a server out of reach) shows in the same message line.
  const alerte = partage.alerte;
  useEffect(() => {
    if (alerte) setMessage(alerte);
  }, [alerte]);

  /** A refusal of the store is a sentence too; nothing was written. */
  async function tenter<T>(action: () => Promise<T>): Promise<T | undefined> {
    try {
      return await action();
    } catch (e) {
      erreur(`Opération impossible : ${texteErreur(e)}`);
      return undefined;
    }
  }

  function montrer(invitation: Invitation, liste: Invitation[]) {
    partage.setInvitations(liste);
    partage.afficherInvitation(invitation);
  }

  async function creer(saisie: SaisieCollaborateur, wifi: string): Promise<boolean> {
    const r = await tenter(() => creerCollaborateur(saisie, utilisateur, partage.baseInvitations()));
    if (!r) return false;
    if (!r.ok) {
      erreur(r.message);
      return false;
    }
    setNomWifi(wifi);
    montrer(r.invitation, r.liste);
    await onRechargerComptes();
    await partage.publier();
    info(messageCreation(r.invitation));
    return true;
  }

  async function valider(code: string): Promise<boolean> {
    const r = await tenter(() => validerInvitation(code));
    if (!r) return false;
    if (!r.ok) {
      erreur(r.message);
      return false;
    }
    partage.setInvitations(r.liste);
    await partage.publier();
    info(messageValidation(r.invitation));
    return true;
  }

  async function inviter(c: Compte) {
    const r = await tenter(() => inviterDeNouveau(c, partage.baseInvitations()));
    if (!r) return;
    montrer(r.invitation, r.liste);
    await partage.publier();
    info(messageNouvelleInvitation(c, r.invitation));
  }

  async function basculerCompte(c: Compte) {
    const change = await tenter(() => basculerAcces(c, utilisateur));
    if (!change) return;
    await onRechargerComptes();
    // The server must hold the account's new state at once: its sessions end with this publish. A
    // revocation is reported done only once the server has it; until then it is said to be pending.
    const publie = await partage.publier();
    if (!publie && !change.actif) {
      partage.confirmerApresPublication(messageAcces(change), messageRevocationEnAttente(change.identifiant));
      await partage.echanger();
      return;
    }
    await partage.echanger();
    info(messageAcces(change));
  }

  /** The server filters the account's reads with its new properties from this publish on. */
  async function changerBiens(c: Compte, biens: string[] | null): Promise<boolean> {
    const change = await tenter(() => changerPerimetre(c, biens, utilisateur));
    if (!change) return false;
    await onRechargerComptes();
    await partage.publier();
    info(messagePerimetre(change));
    return true;
  }

  async function basculerPartage() {
    setOccupe(true);
    try {
      const r = await partage.basculer(utilisateur);
      setMessage({ texte: r.texte, type: r.erreur ? "erreur" : "info" });
    } finally {
      setOccupe(false);
    }
  }

  async function revoquerAppareil(s: SessionWifi) {
    const r = await tenter(() => partage.revoquerAppareil(s, utilisateur));
    if (r) info(r);
  }

  const affichee = partage.invitationAffichee;
  const texteInvitation = affichee ? messageInvitation(NOM_APP, affichee, nomWifi, compte.nom_complet) : "";

  async function copier(texte: string, succes: string, element?: HTMLElement | null) {
    try {
      if ((await copierTexte(texte, element)) === "copie") info(succes);
      else info(MESSAGE_COPIE_MANUELLE);
    } catch (e) {
      erreur(`Copie impossible : ${texteErreur(e)}`);
    }
  }

  return {
    message,
    fermerMessage: () => {
      setMessage(null);
      partage.fermerAlerte();
    },
    signaler: (texte: string, type: TypeMessage) => setMessage({ texte, type }),
    occupe,
    creer,
    valider,
    changerBiens,
    info,
    inviter: (c: Compte) => void inviter(c),
    basculerCompte: (c: Compte) => void basculerCompte(c),
    basculerPartage: () => void basculerPartage(),
    revoquerAppareil: (s: SessionWifi) => void revoquerAppareil(s),
    texteInvitation,
    copierLien: (element?: HTMLElement | null) =>
      affichee &&
      void copier(affichee.lien_local, "Lien d'invitation exact copié dans le presse-papiers.", element),
    copierMessage: (element?: HTMLElement | null) =>
      affichee && void copier(texteInvitation, "Message d'invitation copié dans le presse-papiers.", element),
    whatsapp: () =>
      affichee &&
      void ouvrirWhatsApp(texteInvitation, affichee.telephone_whatsapp).then((r) =>
        r.ok ? info(r.message) : erreur(r.message),
      ),
  };
}
