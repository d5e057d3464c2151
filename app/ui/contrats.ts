// What the frame gives the screens it hosts, whatever their feature. Each feature types its own props from here.
import type { MutableRefObject } from "react";

/** Sub-view that the module screen reports. */
export type SousVueModule = "liste" | "formulaire" | "fiche";

/**
 * Set by a hosted screen to a function that goes back one step inside itself (closes its own dialog,
 * returns from a form or sheet to its list) and returns true when it consumed the request.
 * The screen puts null back when it unmounts.
 */
export type RefRetour = MutableRefObject<(() => boolean) | null>;

/**
 * The module definition as the frame reads it. The catalogue's own type carries more; the frame passes
 * the catalogue's object through untouched.
 */
export interface DefinitionModuleHebergee {
  id: string;
  nom: string;
  nomCourt?: string;
  icone: string;
  table: string;
  [cle: string]: unknown;
}

/** Organisation profile as the frame reads it (merged over its defaults before it reaches a screen). */
export interface StructureHebergee {
  nomOrganisme: string;
  paysCode: string;
  devise: string;
  [cle: string]: unknown;
}

/**
 * Date field calendar: while open it sets document.body.dataset.calendrierOuvert = "1" (and removes it on
 * close), and closes on this window event, which the application sends on Back.
 */
export const EVENEMENT_RETOUR_CALENDRIER = "vantro-back-cal";
