// The rent cycle plugged into the rentals' module screen, and the property names into the properties' suggestions.
import { MODULE_BIENS, MODULE_LOYERS } from "../core";
import type { Fiche } from "../core";
import { enregistrerExtensionModule, type ContexteModule, type ExtensionModule } from "../modules";
import { libelleBien, TABLE_BIENS, texteRechercheLoyer } from "./biens";
import { DialogueEncaissement } from "./DialogueEncaissement";
import { DialoguePreparation, TITRE_PREPARATION } from "./DialoguePreparation";
import { DialogueQuittancesMois, TITRE_QUITTANCES_MOIS } from "./DialogueQuittancesMois";
import { exporterQuittance } from "./documentsLoyer";
import { arriere } from "./encaissement";
import { estEnRetard, relancerLoyer } from "./relance";
import { enteteFicheLoyer, titreDocumentLoyer } from "./quittance";
import { SectionBienLoue } from "./SectionBienLoue";
import "./loyers.css";

const encaisser = {
  id: "encaisser",
  libelle: "Encaisser",
  icone: "banque",
  surLaLigne: true,
  visible: (f: Fiche, ctx: ContexteModule) => ctx.droits.peutEcrire && arriere(f) > 0,
  executer: (f: Fiche, ctx: ContexteModule) => (fermer: () => void) => (
    <DialogueEncaissement ctx={ctx} fiche={f} fermer={fermer} />
  ),
};

const relancer = {
  id: "relancer",
  libelle: "Relancer",
  icone: "partage",
  visible: (f: Fiche) => estEnRetard(f),
  async executer(f: Fiche, ctx: ContexteModule) {
    const r = await relancerLoyer(f, {
      structure: ctx.structure,
      utilisateur: ctx.utilisateur,
      modeFormation: ctx.modeFormation,
      biens: ctx.references[TABLE_BIENS],
      journaliser: !ctx.collaborateur,
    });
    ctx.informer(r.message, r.ok ? "succes" : "erreur");
  },
};

const quittance = {
  id: "quittance",
  libelle: (f: Fiche) => titreDocumentLoyer(f) ?? "",
  icone: "document",
  visible: (f: Fiche) => titreDocumentLoyer(f) !== null,
  async executer(f: Fiche, ctx: ContexteModule) {
    try {
      const r = await exporterQuittance(f, ctx.references[TABLE_BIENS], ctx.structure);
      ctx.informer(r.message, r.ok ? "succes" : "erreur");
    } catch (e) {
      ctx.informer(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, "erreur");
    }
  },
};

export const extensionLoyers: ExtensionModule = {
  id: "cycle-loyers",
  module: MODULE_LOYERS,
  actionsListe: [
    {
      id: "preparer",
      libelle: TITRE_PREPARATION,
      icone: "ajouter",
      visible: (ctx) => ctx.droits.peutEcrire,
      executer: (ctx) => (fermer) => <DialoguePreparation ctx={ctx} fermer={fermer} />,
    },
    {
      id: "quittances-mois",
      libelle: TITRE_QUITTANCES_MOIS,
      icone: "exporter",
      executer: (ctx) => (fermer) => <DialogueQuittancesMois ctx={ctx} fermer={fermer} />,
    },
  ],
  actionsLigne: [encaisser, relancer],
  actionsFiche: [encaisser, relancer],
  documentsFiche: [quittance],
  sectionsFiche: [
    {
      id: "bien-loue",
      rendre: (f, ctx) => <SectionBienLoue fiche={f} biens={ctx.references[TABLE_BIENS]} />,
    },
  ],
  texteRecherche: texteRechercheLoyer,
  enteteFiche: enteteFicheLoyer,
};

export const extensionBiens: ExtensionModule = {
  id: "noms-des-biens",
  module: MODULE_BIENS,
  libelleSuggestion: libelleBien,
};

/** Registers the rent cycle; called once at start-up. */
export function installerLoyers(): void {
  enregistrerExtensionModule(extensionLoyers);
  enregistrerExtensionModule(extensionBiens);
}
