// The application's view of the collaborator client: its state, the 4-second exchange, the inactivity rule and
// the reconnection. Timers are read at call time so fake timers drive them in tests.
import { useEffect, useRef, useSyncExternalStore } from "react";
import { dansHote } from "../plateforme/hote";
import { enregistrerResolveur } from "../depot/conflits";
import {
  ClientCollaborateur,
  PERIODE_CONTROLE_WIFI_MS,
  PERIODE_SYNCHRONISATION_MS,
  type EtatCollaborateur,
} from "./clientCollaborateur";
import { detecter, indicesDeLaPage, type Detection } from "./detection";
import { prechargerHorsLigne } from "./horsLigne";
import {
  creerApiWifi,
  effacerJetonStocke,
  lireCleFileStockee,
  lireJetonStocke,
  type ApiWifi,
} from "./requetesWifi";

let clientPartage: ClientCollaborateur | null = null;
let apiPartagee: ApiWifi | null = null;

export function apiWifi(): ApiWifi {
  apiPartagee ??= creerApiWifi();
  return apiPartagee;
}

/** One client per page: the application, the connection screen and the banner share it. */
export function clientCollaborateur(): ClientCollaborateur {
  clientPartage ??= new ClientCollaborateur({
    api: apiWifi(),
    lireJeton: lireJetonStocke,
    lireCleFile: lireCleFileStockee,
    effacerJeton: effacerJetonStocke,
  });
  return clientPartage;
}

/** Start-up question: does this page run in a collaborator's browser? */
export function detecterCollaborateur(): Promise<Detection> {
  return detecter(indicesDeLaPage(window.location, document, dansHote()), () => apiWifi().info());
}

/** While `actif` (collaborator mode), the client's state; with a signed-in account, its timers too. */
export function useCollaborateur(actif: boolean, client: ClientCollaborateur = clientCollaborateur()) {
  const etat: EtatCollaborateur = useSyncExternalStore(client.abonner, client.lire);
  const connecte = actif && etat.jeton !== "" && etat.compte !== null;
  const refClient = useRef(client);
  refClient.current = client;

  // Conflicts of source "wifi" are settled by this client, in collaborator mode only.
  useEffect(() => {
    if (!actif) return;
    const c = refClient.current;
    return enregistrerResolveur("wifi", (conflit, choix) => c.resoudreConflit(conflit, choix));
  }, [actif]);

  useEffect(() => {
    if (connecte) void prechargerHorsLigne();
  }, [connecte]);

  useEffect(() => {
    if (!connecte) return;
    const c = refClient.current;
    const synchro = setInterval(() => void c.synchroniser(), PERIODE_SYNCHRONISATION_MS);
    const controle = setInterval(() => c.verifierInactivite(), PERIODE_CONTROLE_WIFI_MS);
    const surActivite = () => c.activite();
    const surVisibilite = () => c.visibilite(document.visibilityState === "hidden");
    const surRetour = () => void c.synchroniser();
    window.addEventListener("pointerdown", surActivite);
    window.addEventListener("keydown", surActivite);
    window.addEventListener("online", surRetour);
    document.addEventListener("visibilitychange", surVisibilite);
    return () => {
      clearInterval(synchro);
      clearInterval(controle);
      window.removeEventListener("pointerdown", surActivite);
      window.removeEventListener("keydown", surActivite);
      window.removeEventListener("online", surRetour);
      document.removeEventListener("visibilitychange", surVisibilite);
    };
  }, [connecte]);

  return { etat, client, connecte };
}
