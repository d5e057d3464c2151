// Local-network sharing as the shell holds it for the page's lifetime: the server's status, the invitations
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
} as const;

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
  /** While sharing runs: publish the current state at once. */
  publier: () => Promise<void>;
  /** While sharing runs: one exchange at once (the shell's Data changed). */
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

  const fabrique = useMemo(() => new FabriqueInstantane(), []);
  const boucle = useMemo(
    () =>
      new BoucleEchange({
        hote: hoteWifi,
        instantane: () => fabrique.texte(courant.current.structure, courant.current.invitations),
        surComptes: () => courant.current.onComptesModifies(),
        surInvitations: setInvitations,
        surDonnees: () => courant.current.onDonneesModifiees(),
        surSessions: (sessions, revision) =>
          setStatut((s) =>
            s.actif ? { ...s, sessions: sessions ?? s.sessions, revision: revision ?? s.revision } : s,
          ),
      }),
    [fabrique],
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
    if (!courant.current.statut.actif) return;
    try {
      await boucle.publier();
    } catch {
      // Marked as changed: the next exchange publishes again.
    }
  }, [boucle]);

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
  };
}
