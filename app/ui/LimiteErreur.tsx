// A fault while drawing one screen or one dashboard section stays there: the rest of the application
// keeps working, and the owner sees where it happened instead of a blank window.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { texteSur } from "../core";

export const TITRE_LIMITE_ERREUR = "Cet écran n'a pas pu s'afficher";

export interface ProprietesLimiteErreur {
  /** The module or screen shown, as the user knows it. */
  module: string;
  /** The record open when it happened, if any. */
  fiche?: string;
  /** A change of this value (another screen, another record) tries to draw again. */
  cle?: string;
  children: ReactNode;
}

interface Etat {
  erreur: unknown;
  cle?: string;
}

export class LimiteErreur extends Component<ProprietesLimiteErreur, Etat> {
  state: Etat = { erreur: null, cle: this.props.cle };

  static getDerivedStateFromError(erreur: unknown): Partial<Etat> {
    return { erreur: erreur ?? new Error("erreur inconnue") };
  }

  static getDerivedStateFromProps(p: ProprietesLimiteErreur, e: Etat): Partial<Etat> | null {
    return p.cle !== e.cle ? { erreur: null, cle: p.cle } : null;
  }

  componentDidCatch(erreur: unknown, info: ErrorInfo): void {
    // Kept for whoever opens the developer tools; the screen itself says what the user needs.
    console.error(
      TITRE_LIMITE_ERREUR,
      texteSur(erreur instanceof Error ? erreur.message : erreur),
      info.componentStack,
    );
  }

  render(): ReactNode {
    const { erreur } = this.state;
    if (!erreur) return this.props.children;
    const detail = erreur instanceof Error ? erreur.message : texteSur(erreur);
    return (
      <div className="carte pile limite-erreur" role="alert">
        <strong>{TITRE_LIMITE_ERREUR}</strong>
        <p>
          {`Module : ${this.props.module}`}
          {this.props.fiche ? ` · Fiche : ${this.props.fiche}` : ""}
        </p>
        {detail ? <p className="muet">{`Détail : ${detail}`}</p> : null}
        <div className="rangee">
          <button
            type="button"
            className="btn btn-secondaire"
            onClick={() => this.setState({ erreur: null })}
          >
            Réessayer
          </button>
        </div>
      </div>
    );
  }
}
