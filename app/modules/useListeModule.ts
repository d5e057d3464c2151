// The module list's state: records and reference lists as loaded, the remembered view (search, filter,
// sort), and the visible list derived from them.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { DefinitionModule, Fiche } from "../core";
import type { Depot } from "../depot";
import { complementRecherche, deriverFiches, tablesLieesDuModule } from "./extensions";
import {
  creerFiltreIncremental,
  joindreComplement,
  ordreDeChargement,
  preparerRecherche,
  trierFiches,
} from "./liste";
import { ecrireMemoireVue, lireMemoireVue, type MemoireVue } from "./memoireVue";

export interface OptionsListeModule {
  config: DefinitionModule;
  /** Where the records are read (the owner's store, training records, a collaborator's snapshot). */
  depot: Depot;
  /** Reports a failed read in the message bar. */
  signalerErreur: (texte: string) => void;
  /** After each load, with the records read (the open sheet takes its fresh copy). */
  apresChargement?: (lues: Fiche[]) => void;
}

/** Runs `travail` once the next frame is painted. */
function apresDessin(travail: () => void): void {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => setTimeout(travail, 0));
  else setTimeout(travail, 0);
}

export function useListeModule(o: OptionsListeModule) {
  const { config, depot, signalerErreur } = o;
  const [fiches, setFiches] = useState<Fiche[]>([]);
  const [references, setReferences] = useState<Record<string, Fiche[]>>({});
  const [chargement, setChargement] = useState(true);
  const [vue, setVue] = useState<MemoireVue>(() => lireMemoireVue(config));
  const apres = useRef(o.apresChargement);
  apres.current = o.apresChargement;

  const tablesReferencees = useMemo(
    () => [
      ...new Set([
        ...config.champs.map((c) => c.reference).filter((r): r is string => Boolean(r)),
        ...tablesLieesDuModule(config.id),
      ]),
    ],
    [config],
  );

  const lireTable = useCallback((table: string): Promise<Fiche[]> => depot.lire(table), [depot]);

  const lireReferences = useCallback(async () => {
    const refs: Record<string, Fiche[]> = {};
    for (const t of tablesReferencees) refs[t] = await lireTable(t).catch(() => []);
    return refs;
  }, [tablesReferencees, lireTable]);

  // Only the latest read is drawn: an earlier one that answers later would bring older records back.
  const derniereLecture = useRef(0);
  const lire = useCallback(
    async (enFond: boolean) => {
      const numero = ++derniereLecture.current;
      const derniere = () => numero === derniereLecture.current;
      if (!enFond) setChargement(true);
      try {
        // The reference lists are read beside the module's own store, not before it.
        const [refs, brutes] = await Promise.all([lireReferences(), lireTable(config.table)]);
        if (!derniere()) return;
        const lues = ordreDeChargement(deriverFiches(config.id, brutes, refs));
        const complement = complementRecherche(config.id, refs);
        if (complement) joindreComplement(lues, complement);
        setFiches(lues);
        setReferences(refs);
        apres.current?.(lues);
      } catch (e) {
        if (derniere())
          signalerErreur(`Lecture des données impossible : ${e instanceof Error ? e.message : String(e)}`);
      } finally {
        if (derniere()) setChargement(false);
      }
    },
    [config.table, config.id, lireTable, lireReferences, signalerErreur],
  );
  const charger = useCallback(() => lire(false), [lire]);
  // Records changed from outside the screen: read again without the loading state, the list staying
  // as it is until the new one is drawn.
  const rafraichir = useCallback(() => lire(true), [lire]);

  // The search texts wait for the list to be drawn: asked for once the records are committed, so that the
  // frame painting them comes first. A search typed before they are ready computes the ones it needs,
  // with what the extension adds.
  useEffect(() => {
    if (fiches.length) apresDessin(() => preparerRecherche(fiches));
  }, [fiches]);

  const changerVue = (modif: Partial<MemoireVue>) => {
    const suivante = { ...vue, ...modif };
    setVue(suivante);
    ecrireMemoireVue(config.id, suivante);
  };

  const triees = useMemo(
    () => trierFiches(config, fiches, vue.triColonne, vue.triSens),
    [config, fiches, vue.triColonne, vue.triSens],
  );
  const [filtrer] = useState(creerFiltreIncremental);
  const visibles = useMemo(
    () => filtrer(config, triees, vue.filtreStatut, vue.recherche),
    [filtrer, config, triees, vue.filtreStatut, vue.recherche],
  );

  return {
    fiches,
    references,
    setReferences,
    chargement,
    vue,
    setVue,
    changerVue,
    visibles,
    tablesReferencees,
    lireTable,
    lireReferences,
    charger,
    rafraichir,
  };
}

export type ListeModule = ReturnType<typeof useListeModule>;
