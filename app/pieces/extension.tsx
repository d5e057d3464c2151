// Every module's record sheet gets its attachments section, through the module screen's extension point.
import { catalogue, type Fiche } from "../core";
import {
  enregistrerExtensionModule,
  ficheStockee,
  type ContexteModule,
  type ExtensionModule,
} from "../modules";
import { SectionPiecesJointes } from "./SectionPiecesJointes";
import { sourcePour } from "./source";

function SectionDuModule({ fiche, ctx }: { fiche: Fiche; ctx: ContexteModule }) {
  const source = sourcePour(ctx.collaborateur);
  if (!source) return null;
  return (
    <SectionPiecesJointes
      table={ctx.config.table}
      ficheId={String(ficheStockee(fiche).id)}
      utilisateur={ctx.utilisateur}
      peutAjouter={ctx.droits.peutEcrire}
      peutSupprimer={ctx.droits.peutSupprimer}
      source={source}
    />
  );
}

export const extensionsPieces: ExtensionModule[] = catalogue.map((m) => ({
  id: `pieces-jointes-${m.id}`,
  module: m.id,
  sectionsFiche: [{ id: "pieces-jointes", rendre: (f, ctx) => <SectionDuModule fiche={f} ctx={ctx} /> }],
}));

export function installerPieces(): void {
  for (const e of extensionsPieces) enregistrerExtensionModule(e);
}
