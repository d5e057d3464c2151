// Local-network sharing as the application holds it for the page's lifetime: the server's status, the invitations
// in memory, the displayed invitation, and the 2-second exchange that never overlaps.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { journaliser } from "../core";
import type { Structure } from "../core/structure";
import { BoucleEchange } from "./echange";
import { hoteWifi, statutDefaut, type SessionWifi, type StatutPartage } from "./hoteWifi";
import { FabriqueInstantane } from "./instantane";
import { lienInvitation, lireInvitations, type Invitation } from "./invitations";

export const PERIODE_ECHANGE_MS = 2000;

export const MESSAGES_PARTAGE = {
  sansHote:
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
  arrete: "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.",
  echec: "Impossible de basculer le serveur Wi-Fi local : ",
  injoignable:
    "Le serveur Wi-Fi local n'a pas reçu les dernières données (nouvel essai automatique toutes les 2 secondes) : ",
} as const;

/** A revocation the server has not received yet: its sessions still work until it has. */
export const messageRevocationEnAttente = (identifiant: string) =>
  `Révocation de ${identifiant} enregistrée sur cet appareil, en attente du serveur Wi-Fi local : ses sessions restent ouvertes jusqu'à sa réception (nouvel essai automatique toutes les 2 secondes).`;

export interface AlertePartage {
  texte: string;
  type: "info" | "erreur";
}

export const messageDemarrage = (url: string) =>
  `Partage Wi-Fi local actif sur ${url}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;

export const libelleAppareil = (s: SessionWifi) => `${s.identifiant} (${s.device_label})`;

export interface PartageWifi {
  statut: StatutPartage;
  invitations: Invitation[];
  setInvitations: (liste: Invitation[]) => void;
  invitationAffichee: Invitation | null;
  afficherInvitation: (i: Invitation) => void;
  /** `url_base` while sharing runs, else the page's own origin. */
  baseInvitations: () => string;
  /** Returns the message to show. */
  basculer: (utilisateur: string) => Promise<{ texte: string; erreur: boolean }>;
  revoquerAppareil: (session: SessionWifi, utilisateur: string) => Promise<string>;
  /** While sharing runs: publish the current state at once; false when the server did not take it. */
  publier: () => Promise<boolean>;
  /** What the server's side reported last (refused changes, publish failures, confirmations). */
  alerte: AlertePartage | null;
  fermerAlerte: () => void;
  /**
   * After a publish the server did not take: `enAttente` is shown now and while it fails, `fait` once
   * the server has the state (a revocation is reported done only then).
   */
  confirmerApresPublication: (fait: string, enAttente: string) => void;
  /** While sharing runs: one exchange at once (the application's data-changed hook). */
  echanger: () => Promise<void>;
}

interface Options {
  /** The page is the main device, started and signed in. */
  actif: boolean;
  structure: Structure;
  /** Accounts were taken back from the server. */
  onComptesModifies: () => void;
  /** Collaborators' changes were applied. */
  onDonneesModifiees: () => void;
}

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function usePartageWifi({
  actif,
  structure,
  onComptesModifies,
  onDonneesModifiees,
}: Options): PartageWifi {
  const [statut, setStatut] = useState<StatutPartage>(statutDefaut);
  const [invitations, setInvitations] = useState<Invitation[]>([]);
  const [invitationAffichee, setInvitationAffichee] = useState<Invitation | null>(null);
  const courant = useRef({ structure, invitations, statut, onComptesModifies, onDonneesModifiees });
  useEffect(() => {
    courant.current = { structure, invitations, statut, onComptesModifies, onDonneesModifiees };
  });

  const [alerteAffichee, setAlerteAffichee] = useState<AlertePartage | null>(null);
  // An exchange still waiting on the host when the page goes away reports to nobody.
  const monte = useRef(true);
  useEffect(() => {
    monte.current = true;
    return () => {
      monte.current = false;
    };
  }, []);
  const setAlerte = useCallback((a: AlertePartage | null) => {
    if (monte.current) setAlerteAffichee(a);
  }, []);
  const alerte = alerteAffichee;
  const enPanne = useRef(false);
  /** Sentences waiting for the server: what to say once it has the state, and what to say meanwhile. */
  const aConfirmer = useRef<{ fait: string; enAttente: string }[]>([]);
  /** The server holds this device's state again: pending confirmations are shown, a failure notice goes. */
  const serveurAJour = useCallback(() => {
    const attentes = aConfirmer.current;
    aConfirmer.current = [];
    if (attentes.length > 0) setAlerte({ texte: attentes.map((a) => a.fait).join(" "), type: "info" });
    else if (enPanne.current) setAlerte(null);
    enPanne.current = false;
  }, [setAlerte]);
  const serveurEnPanne = useCallback(
    (erreur: string) => {
      enPanne.current = true;
      const attentes = aConfirmer.current.map((a) => a.enAttente);
      setAlerte({ texte: [...attentes, MESSAGES_PARTAGE.injoignable + erreur].join(" "), type: "erreur" });
    },
    [setAlerte],
  );

  const fabrique = useMemo(() => new FabriqueInstantane(), []);
  const boucle = useMemo(
    () =>
      new BoucleEchange({
        hote: hoteWifi,
        instantane: () => fabrique.texte(courant.current.structure, courant.current.invitations),
        surComptes: () => courant.current.onComptesModifies(),
        surInvitations: setInvitations,
        surDonnees: () => courant.current.onDonneesModifiees(),
        surRefus: (messages) => setAlerte({ texte: messages.join(" "), type: "erreur" }),
        surServeur: (erreur) => (erreur === null ? serveurAJour() : serveurEnPanne(erreur)),
        surSessions: (sessions, revision) =>
          setStatut((s) =>
            s.actif ? { ...s, sessions: sessions ?? s.sessions, revision: revision ?? s.revision } : s,
          ),
      }),
    [fabrique, serveurAJour, serveurEnPanne, setAlerte],
  );

  // Start-up: the stored invitations, and the server's status when a host is there (a page reloaded
  // inside a running host finds its server still running and resumes).
  useEffect(() => {
    if (!actif) return;
    let annule = false;
    void lireInvitations()
      .then((l) => !annule && setInvitations(l))
      .catch(() => undefined);
    const hote = hoteWifi();
    if (hote.present) void hote.statut().then((s) => !annule && setStatut(s));
    return () => {
      annule = true;
    };
  }, [actif]);

  const partageActif = actif && statut.actif && hoteWifi().present;
  useEffect(() => {
    if (!partageActif) return;
    void boucle.echanger();
    const minuterie = setInterval(() => void boucle.echanger(), PERIODE_ECHANGE_MS);
    return () => clearInterval(minuterie);
  }, [partageActif, boucle]);

  const baseInvitations = useCallback(() => {
    const s = courant.current.statut;
    return s.actif && s.url_base ? s.url_base : window.location.origin;
  }, []);

  const basculer = useCallback(
    async (utilisateur: string) => {
      const hote = hoteWifi();
      if (!hote.present) return { texte: MESSAGES_PARTAGE.sansHote, erreur: true };
      const qui = utilisateur || "proprietaire";
      try {
        if (courant.current.statut.actif) {
          await hote.arreter();
          setStatut(statutDefaut());
          await journaliser(qui, "ARRET_WIFI_LOCAL", "serveur_lan", "arrete");
          return { texte: MESSAGES_PARTAGE.arrete, erreur: false };
        }
        const { structure: s, invitations: l } = courant.current;
        fabrique.invalider();
        const nouveau = await hote.demarrer(await fabrique.texte(s, l));
        setStatut(nouveau);
        if (nouveau.url_base) {
          setInvitationAffichee((i) =>
            i ? { ...i, lien_local: lienInvitation(nouveau.url_base, i.code) } : i,
          );
        }
        await journaliser(qui, "DEMARRAGE_WIFI_LOCAL", nouveau.url_base, "actif");
        return { texte: messageDemarrage(nouveau.url_base), erreur: false };
      } catch (e) {
        return { texte: MESSAGES_PARTAGE.echec + texteErreur(e), erreur: true };
      }
    },
    [fabrique],
  );

  const revoquerAppareil = useCallback(async (session: SessionWifi, utilisateur: string) => {
    await hoteWifi().revoquer(session.token);
    const appareil = libelleAppareil(session);
    await journaliser(
      utilisateur || "proprietaire",
      "REVOCATION_APPAREIL_WIFI",
      appareil,
      session.token.slice(0, 10),
    );
    setStatut((s) => ({ ...s, sessions: s.sessions.filter((x) => x.token !== session.token) }));
    return `Appareil « ${appareil} » déconnecté et révoqué immédiatement.`;
  }, []);

  const publier = useCallback(async () => {
    boucle.marquerModifie();
    if (!courant.current.statut.actif) return true;
    try {
      await boucle.publier();
      serveurAJour();
      return true;
    } catch (e) {
      // Marked as changed: the next exchange publishes again.
      serveurEnPanne(texteErreur(e));
      return false;
    }
  }, [boucle, serveurAJour, serveurEnPanne]);

  const confirmerApresPublication = useCallback(
    (fait: string, enAttente: string) => {
      aConfirmer.current = [...aConfirmer.current, { fait, enAttente }];
      setAlerte({ texte: aConfirmer.current.map((a) => a.enAttente).join(" "), type: "erreur" });
    },
    [setAlerte],
  );

  const echanger = useCallback(async () => {
    // A write from this page's screens may not be journalled (training mode): read every store again.
    fabrique.invalider();
    boucle.marquerModifie();
    if (courant.current.statut.actif) await boucle.echanger();
  }, [boucle, fabrique]);

  return {
    statut,
    invitations,
    setInvitations,
    invitationAffichee,
    afficherInvitation: setInvitationAffichee,
    baseInvitations,
    basculer,
    revoquerAppareil,
    publier,
    echanger,
    alerte,
    fermerAlerte: () => setAlerte(null),
    confirmerApresPublication,
  };
}
