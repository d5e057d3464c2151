// The module screen's side of its extension points: which extensions apply, the panel one of them opened,
// and the buttons and sections that the screen places in its list tools, row actions and sheet.
import { useMemo, useState, type ReactNode } from "react";
import type { Fiche } from "../core";
import { Icone } from "../ui";
import {
  extensionsDuModule,
  libelleAction,
  type ActionFiche,
  type ActionListe,
  type ContexteModule,
  type ExtensionModule,
  type IssueAction,
  type RenduPanneau,
} from "./extensions";

export interface ExtensionsEcran {
  extensions: ExtensionModule[];
  actionsListe: ActionListe[];
  actionsLigne: ActionFiche[];
  actionsFiche: ActionFiche[];
  documentsFiche: ActionFiche[];
  /** The panel an extension opened, to draw anywhere in the screen (null when none). */
  panneau: ReactNode;
  /** For the device's Back button: closes the panel and answers true when one was open. */
  fermerPanneau(): boolean;
  lancerListe(action: ActionListe): void;
  lancerFiche(action: ActionFiche, fiche: Fiche): void;
}

// The registry is filled once at start-up; the module id (and a re-render) is enough to follow it.
// `informerPour` ties what a record's action reports to that record, so it never shows on another one.
export function useExtensionsModule(
  moduleId: string,
  ctx: ContexteModule,
  informerPour?: (ficheId: string) => ContexteModule["informer"],
): ExtensionsEcran {
  const extensions = useMemo(() => extensionsDuModule(moduleId), [moduleId]);
  const [rendu, setRendu] = useState<RenduPanneau | null>(null);
  const fermer = () => setRendu(null);

  async function suivre(issue: IssueAction | Promise<IssueAction>) {
    try {
      const r = await issue;
      // A function in state must be wrapped, or React would call it as an updater.
      if (typeof r === "function") setRendu(() => r);
    } catch (e) {
      ctx.informer(e instanceof Error ? e.message : String(e), "erreur");
    }
  }

  const tous = <T,>(choisir: (e: ExtensionModule) => T[] | undefined) =>
    extensions.flatMap((e) => choisir(e) ?? []);
  return {
    extensions,
    actionsListe: tous((e) => e.actionsListe).filter((a) => !a.visible || a.visible(ctx)),
    actionsLigne: tous((e) => e.actionsLigne),
    actionsFiche: tous((e) => e.actionsFiche),
    documentsFiche: tous((e) => e.documentsFiche),
    panneau: rendu ? rendu(fermer) : null,
    fermerPanneau() {
      if (!rendu) return false;
      setRendu(null);
      return true;
    },
    lancerListe: (action) => void suivre(action.executer(ctx)),
    lancerFiche: (action, fiche) =>
      void suivre(
        action.executer(fiche, informerPour ? { ...ctx, informer: informerPour(String(fiche.id)) } : ctx),
      ),
  };
}

/** Buttons of the extensions' list tools. */
export function BoutonsActionsListe({
  ext,
  apres,
}: {
  ext: ExtensionsEcran;
  /** Lets a phone's drop-down close after any tool. */
  apres?: () => void;
}) {
  return (
    <>
      {ext.actionsListe.map((a) => (
        <button
          key={a.id}
          type="button"
          className="btn btn-secondaire"
          onClick={() => {
            apres?.();
            ext.lancerListe(a);
          }}
        >
          {a.icone ? <Icone nom={a.icone} /> : null} {a.libelle}
        </button>
      ))}
    </>
  );
}

/** Buttons of record actions that apply to this record. */
export function BoutonsActionsFiche({
  ext,
  actions,
  fiche,
  ctx,
  avant,
}: {
  ext: ExtensionsEcran;
  actions: ActionFiche[];
  fiche: Fiche;
  ctx: ContexteModule;
  /** Runs before the action (closes the row's action sheet). */
  avant?: () => void;
}) {
  return (
    <>
      {actions
        .filter((a) => !a.visible || a.visible(fiche, ctx))
        .map((a) => (
          <button
            key={a.id}
            type="button"
            className="btn btn-secondaire"
            onClick={() => {
              avant?.();
              ext.lancerFiche(a, fiche);
            }}
          >
            {a.icone ? <Icone nom={a.icone} /> : null} {libelleAction(a, fiche)}
          </button>
        ))}
    </>
  );
}

/** The extensions' sections of a record sheet. */
export function SectionsFiche({
  ext,
  fiche,
  ctx,
}: {
  ext: ExtensionsEcran;
  fiche: Fiche;
  ctx: ContexteModule;
}) {
  const sections = ext.extensions.flatMap((e) => e.sectionsFiche ?? []);
  if (!sections.length) return null;
  return (
    <>
      {sections.map((s) => (
        <div key={s.id} className="fiche-section-extension">
          {s.rendre(fiche, ctx)}
        </div>
      ))}
    </>
  );
}
