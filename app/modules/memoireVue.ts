// What each module's list looked like when last left, for as long as the page lives (never on disk).
import type { DefinitionModule } from "../core";
import { TOUS, type Sens } from "./liste";

export interface MemoireVue {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: Sens;
  scrollY: number;
}

const memoires = new Map<string, MemoireVue>();

export function vueInitiale(config: DefinitionModule): MemoireVue {
  return {
    recherche: "",
    filtreStatut: TOUS,
    triColonne: config.triDefaut?.colonne ?? "",
    triSens: config.triDefaut?.sens ?? "desc",
    scrollY: 0,
  };
}

export function lireMemoireVue(config: DefinitionModule): MemoireVue {
  return { ...(memoires.get(config.id) ?? vueInitiale(config)) };
}

export function ecrireMemoireVue(moduleId: string, vue: MemoireVue): void {
  memoires.set(moduleId, { ...vue });
}

export function oublierMemoiresVue(): void {
  memoires.clear();
}
