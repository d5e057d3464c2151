// The session handed to every screen below the application: who is signed in, and the data access that
// goes with the device (the owner's store, or a collaborator's snapshot of the main device with its
// queue). Screens read it here instead of being handed account, role and collaborator flags.
import { createContext, useContext, useMemo, type ComponentType, type ReactNode } from "react";
import type { Compte } from "../comptes/compte";
import type { EnvoiChangement } from "./changements";
import { creerDepotCollaborateur, depotProprietaire, type Depot, type TablesInstantane } from "./depot";

export interface Session {
  /** The signed-in account: its `identifiant` signs every change, its role gives the rights. */
  compte: Compte;
  depot: Depot;
  /** A collaborator's browser: whether the last exchange with the main device went through. */
  enLigne: boolean;
  /** A collaborator's browser: the main device's tables, for readers of several stores at once. */
  tables?: TablesInstantane;
}

const ContexteSession = createContext<Session | null>(null);

export const FournisseurSession = ContexteSession.Provider;

/** The session of the screen being drawn; a screen drawn outside any session is a programming error. */
export function useSession(): Session {
  const session = useContext(ContexteSession);
  if (!session) throw new Error("Écran dessiné hors d'une session : aucun compte connecté.");
  return session;
}

/** The data access of the session; the owner's store where no session is given (a tool drawn alone). */
export function useDepot(): Depot {
  return useContext(ContexteSession)?.depot ?? depotProprietaire;
}

/** Whether the screen works on a collaborator's copy rather than the owner's store. */
export function useModeCollaborateur(): boolean {
  return useDepot().mode === "collaborateur";
}

/** An account known only by its identifier and role (a screen drawn alone, outside the application). */
export function compteDeSession(identifiant: string, role: string, nomComplet = identifiant): Compte {
  return {
    id: identifiant,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: nomComplet,
    role,
    sel_hex: "",
    pin_hash_hex: "",
    actif: true,
    cree_le: "",
  };
}

export interface ProprietesSessionDonnee {
  compte: Compte;
  /** A collaborator's copy of the tables, read instead of the database; absent on the main device. */
  tablesExternes?: TablesInstantane;
  /** A collaborator's browser: sends a change to the main device. */
  onMutationExterne?: EnvoiChangement;
  /** Forces the collaborator's session without tables (nothing received yet). */
  modeCollaborateur?: boolean;
  enLigne?: boolean;
  children: ReactNode;
}

/**
 * A session given piece by piece, for a screen drawn alone (outside the application, as its own tests do):
 * with a collaborator's tables or a collaborator flag, the screen works on that copy.
 */
export function SessionDonnee(p: ProprietesSessionDonnee) {
  const { compte, tablesExternes, onMutationExterne, modeCollaborateur = false, enLigne = true } = p;
  const collaborateur = modeCollaborateur || tablesExternes !== undefined;
  const session = useMemo<Session>(
    () => ({
      compte,
      depot: collaborateur ? creerDepotCollaborateur(onMutationExterne, tablesExternes) : depotProprietaire,
      enLigne,
      tables: collaborateur ? (tablesExternes ?? {}) : undefined,
    }),
    [compte, collaborateur, onMutationExterne, tablesExternes, enLigne],
  );
  return <FournisseurSession value={session}>{p.children}</FournisseurSession>;
}

/** A screen's own props, plus its session given piece by piece (a screen drawn alone). */
export type ProprietesAutonomes<P> = P & Omit<ProprietesSessionDonnee, "children">;

/**
 * The screen drawn alone, outside the application (its own tests): the session pieces among its props
 * make its session, the rest are the screen's own props.
 */
export function autonome<P extends object>(Ecran: ComponentType<P>): ComponentType<ProprietesAutonomes<P>> {
  function Autonome(p: ProprietesAutonomes<P>) {
    const { compte, tablesExternes, onMutationExterne, modeCollaborateur, enLigne, ...propres } = p;
    return (
      <SessionDonnee
        compte={compte}
        tablesExternes={tablesExternes}
        onMutationExterne={onMutationExterne}
        modeCollaborateur={modeCollaborateur}
        enLigne={enLigne}
      >
        <Ecran {...(propres as P)} />
      </SessionDonnee>
    );
  }
  Autonome.displayName = `Autonome(${Ecran.displayName ?? Ecran.name})`;
  return Autonome;
}
