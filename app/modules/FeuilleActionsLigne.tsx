// The row action sheet: what can be done with one record of the list, from a phone or a narrow list.
import type { Fiche } from "../core";
import type { Permissions } from "../comptes/roles";
import type { DocumentsModule } from "../documents";
import { Icone } from "../ui";
import type { ContexteModule } from "./extensions";
import { cleAffichage } from "./formulaire";
import { Panneau } from "./Panneau";
import { BoutonsActionsFiche, type ExtensionsEcran } from "./useExtensionsModule";

export interface ProprietesFeuilleActionsLigne {
  fiche: Fiche;
  droits: Permissions;
  docs: DocumentsModule;
  ext: ExtensionsEcran;
  ctx: ContexteModule;
  onFermer: () => void;
  onOuvrir: (fiche: Fiche) => void;
  onModifier: (fiche: Fiche) => void;
  onSupprimer: (fiche: Fiche) => void;
}

export function FeuilleActionsLigne(p: ProprietesFeuilleActionsLigne) {
  const { fiche, droits, docs, ext, onFermer } = p;
  const nom = cleAffichage(fiche);
  return (
    <Panneau nom={`Actions — ${nom}`} onFermer={onFermer} className="feuille-actions">
      <div className="feuille-actions-barre">
        <button type="button" className="btn btn-discret" onClick={onFermer}>
          <Icone nom="chevron-gauche" /> Retour
        </button>
        <strong>{nom}</strong>
        <button type="button" className="btn btn-discret" onClick={onFermer}>
          Fermer
        </button>
      </div>
      <button type="button" className="btn btn-secondaire" onClick={() => p.onOuvrir(fiche)}>
        <Icone nom="apercu" /> Ouvrir la fiche détaillée
      </button>
      {droits.peutEcrire ? (
        <button type="button" className="btn btn-secondaire" onClick={() => p.onModifier(fiche)}>
          <Icone nom="crayon" /> Modifier l&apos;enregistrement
        </button>
      ) : null}
      <button
        type="button"
        className="btn btn-secondaire"
        onClick={() => {
          onFermer();
          docs.ouvrirApercuFiche(fiche);
        }}
      >
        <Icone nom="exporter" /> Consulter / PDF A4 interne
      </button>
      <button
        type="button"
        className="btn btn-secondaire"
        onClick={() => {
          onFermer();
          void docs.imprimerFiche(fiche);
        }}
      >
        <Icone nom="imprimer" /> Imprimer A4
      </button>
      <BoutonsActionsFiche
        ext={ext}
        actions={[...ext.actionsLigne, ...ext.documentsFiche]}
        fiche={fiche}
        ctx={p.ctx}
        avant={onFermer}
      />
      {droits.peutSupprimer ? (
        <button type="button" className="btn btn-destructif" onClick={() => p.onSupprimer(fiche)}>
          <Icone nom="corbeille" /> Supprimer
        </button>
      ) : null}
    </Panneau>
  );
}
