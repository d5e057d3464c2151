// The rent cycle plugged into the rentals' module screen, and the property names into the properties' suggestions.
import { lireEntreesAction, MODULE_BIENS, MODULE_LOYERS } from "../core";
import type { Fiche } from "../core";
import { enregistrerExtensionModule, type ContexteModule, type ExtensionModule } from "../modules";
import { libelleBien, TABLE_BIENS, texteRechercheLoyer } from "./biens";
import { DialogueQuittancesMois, TITRE_QUITTANCES_MOIS } from "./DialogueQuittancesMois";
import { exporterQuittance } from "./documentsLoyer";
import { DialogueVerificationRecu } from "./DialogueVerificationRecu";
import { ACTION_RECU_EMIS, emissionDe, recusEmis, TITRE_VERIFICATION } from "./verification";
import { enteteFicheLoyer, titreDocumentLoyer } from "./quittance";
import { SectionBienLoue } from "./SectionBienLoue";
import "./loyers.css";

const quittance = {
  id: "quittance",
  libelle: (f: Fiche) => titreDocumentLoyer(f) ?? "",
  icone: "document",
  visible: (f: Fiche) => titreDocumentLoyer(f) !== null,
  async executer(f: Fiche, ctx: ContexteModule) {
    try {
      const r = await exporterQuittance(f, ctx.references[TABLE_BIENS], ctx.structure, emissionDe(ctx));
      ctx.informer(r.message, r.ok ? "succes" : "erreur");
    } catch (e) {
      ctx.informer(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, "erreur");
    }
  },
};

export const extensionLoyers: ExtensionModule = {
  id: "cycle-loyers",
  module: MODULE_LOYERS,
  // Preparing a month, recording payments and reminders come with the leases.
  actionsListe: [
    {
      id: "quittances-mois",
      libelle: TITRE_QUITTANCES_MOIS,
      icone: "exporter",
      executer: (ctx) => (fermer) => <DialogueQuittancesMois ctx={ctx} fermer={fermer} />,
    },
    {
      id: "verifier-recu",
      libelle: TITRE_VERIFICATION,
      icone: "recherche",
      // The journal that vouches for receipts lives on the main device.
      visible: (ctx) => !ctx.collaborateur,
      executer: (ctx) => (fermer) => (
        <DialogueVerificationRecu
          devise={ctx.devise}
          lireRecus={async () => recusEmis(await lireEntreesAction(ACTION_RECU_EMIS))}
          fermer={fermer}
        />
      ),
    },
  ],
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
