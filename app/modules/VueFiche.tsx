// The module screen's record sheet, with the features' actions, documents and sections; a sheet that
// fails to draw leaves the rest of the screen in place.
import type { DefinitionModule, Fiche } from "../core";
import type { Permissions } from "../comptes/roles";
import { ActionsDocumentsFiche, type DocumentsModule } from "../documents";
import { LimiteErreur } from "../ui";
import type { ContexteModule } from "./extensions";
import { FicheDetail } from "./FicheDetail";
import { BoutonsActionsFiche, SectionsFiche, type ExtensionsEcran } from "./useExtensionsModule";

export interface ProprietesVueFiche {
  config: DefinitionModule;
  fiche: Fiche;
  devise: string;
  droits: Permissions;
  telephone: boolean;
  docs: DocumentsModule;
  ext: ExtensionsEcran;
  ctx: ContexteModule;
  onModifier: (fiche: Fiche) => void;
  onSupprimer: (fiche: Fiche) => void;
}

export function VueFiche(p: ProprietesVueFiche) {
  const { config, fiche, droits, ext, ctx } = p;
  return (
    <LimiteErreur module={config.nom} fiche={String(fiche.id)} cle={String(fiche.id)}>
      <FicheDetail
        config={config}
        fiche={fiche}
        devise={p.devise}
        peutEcrire={droits.peutEcrire}
        peutSupprimer={droits.peutSupprimer}
        onSupprimer={() => p.onSupprimer(fiche)}
        onModifier={() => p.onModifier(fiche)}
        actionsEnPlus={<BoutonsActionsFiche ext={ext} actions={ext.actionsFiche} fiche={fiche} ctx={ctx} />}
        actionsDocuments={
          <>
            <ActionsDocumentsFiche documents={p.docs} fiche={fiche} telephone={p.telephone} />
            <BoutonsActionsFiche ext={ext} actions={ext.documentsFiche} fiche={fiche} ctx={ctx} />
          </>
        }
        sections={<SectionsFiche ext={ext} fiche={fiche} ctx={ctx} />}
      />
    </LimiteErreur>
  );
}
