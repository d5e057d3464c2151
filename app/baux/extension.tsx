// The leases plugged into the module screens: on the rentals, receipts from the leases, dated payments and
// per-lease reminders; on the leases, each one's account, statement and WhatsApp balance.
import { useState } from "react";
import { TABLE_BAUX, type Fiche } from "../core";
import { estEnRetard, relancerLoyer, TABLE_BIENS } from "../loyers";
import {
  enregistrerExtensionModule,
  ficheStockee,
  type ContexteModule,
  type ExtensionModule,
} from "../modules";
import { cleAujourdhui, compteDuBail, indexerComptes, quittancesAvecPaiements, texte } from "./compte";
import { DialogueMigration } from "./DialogueMigration";
import { numerosDesBaux, quittanceSansBail } from "./migration";
import { DialoguePaiement } from "./DialoguePaiement";
import { DialoguePreparationBaux, TITRE_MIGRATION, TITRE_PREPARATION } from "./DialoguePreparationBaux";
import {
  bailDe,
  envoyerSolde,
  exporterReleve,
  lireDonneesBaux,
  relancerBail,
  stockees,
  TABLE_LOYERS,
  TABLE_TRESORERIE,
} from "./operations";
import { TITRE_RELEVE } from "./releve";
import { SectionEtapesBail } from "./SectionEtapesBail";
import { SectionCompteBail, SectionPaiements } from "./SectionsBaux";
import {
  cloturable,
  clotureEnregistree,
  controlesBailEnregistre,
  depotDetenu,
  STATUT_TERMINE,
} from "./caution";
import { DialogueCloture, TITRE_CLOTURE } from "./DialogueCloture";
import { DialogueDepot, TITRE_DEPOT } from "./DialogueDepot";
import { exporterSoldeToutCompte } from "./operationsCaution";
import { SectionDepot } from "./SectionDepot";
import { TITRE_SOLDE } from "./soldeToutCompte";
import { derniereRevision, TITRE_AVIS_REVISION } from "./avisRevision";
import { DialogueRevision, exporterAvisRevision, TITRE_REVISION } from "./DialogueRevision";
import { revisionAVenir } from "./revision";

/** The lease's account as the screen's loaded records leave it. */
function compteVisible(numeroBail: unknown, ctx: ContexteModule, quittances: readonly Fiche[]) {
  const index = indexerComptes(stockees(quittances), ctx.references[TABLE_TRESORERIE] ?? []);
  return compteDuBail(texte(numeroBail), index, cleAujourdhui());
}

/** Late on the whole account: something owed today since a due date already past. */
function bailEnRetard(numeroBail: unknown, ctx: ContexteModule, quittances: readonly Fiche[]): boolean {
  const c = compteVisible(numeroBail, ctx, quittances);
  return (
    c.duAujourdhui > 0 &&
    c.plusAncienneEcheance !== "" &&
    estEnRetard({
      quantite: 1,
      prix_unitaire: 1,
      montant_verse: 0,
      date_echeance: c.plusAncienneEcheance,
    })
  );
}

const encaisser = {
  id: "encaisser",
  libelle: "Encaisser",
  icone: "banque",
  surLaLigne: true,
  // A lease's receipt also takes advances once it is paid.
  visible: (f: Fiche, ctx: ContexteModule) =>
    ctx.droits.peutEcrire && (Number(f.reste_a_payer) > 0 || texte(f.numero_bail) !== ""),
  executer: (f: Fiche, ctx: ContexteModule) => (fermer: () => void) => (
    <DialoguePaiement ctx={ctx} fiche={f} fermer={fermer} />
  ),
};

async function relancer(f: Fiche, ctx: ContexteModule) {
  const journaliser = !ctx.collaborateur && !ctx.modeFormation;
  const donnees = await lireDonneesBaux(ctx);
  const bail = bailDe(f.numero_bail, donnees.baux);
  const r = bail
    ? await relancerBail(bail, donnees, {
        structure: ctx.structure,
        utilisateur: ctx.utilisateur,
        journaliser,
      })
    : await relancerLoyer(f, {
        structure: ctx.structure,
        utilisateur: ctx.utilisateur,
        modeFormation: ctx.modeFormation,
        biens: ctx.references[TABLE_BIENS],
        journaliser: !ctx.collaborateur,
      });
  ctx.informer(r.message, r.ok ? "succes" : "erreur");
}

const relancerQuittance = {
  id: "relancer",
  libelle: "Relancer",
  icone: "partage",
  visible: (f: Fiche, ctx: ContexteModule) =>
    texte(f.numero_bail) ? bailEnRetard(f.numero_bail, ctx, ctx.fiches) : estEnRetard(f),
  executer: relancer,
};

/** The month's preparation; its empty-month offer turns the same panel into the creation of leases. */
function PreparationOuMigration({ ctx, fermer }: { ctx: ContexteModule; fermer: () => void }) {
  const [migration, setMigration] = useState(false);
  return migration ? (
    <DialogueMigration ctx={ctx} fermer={fermer} />
  ) : (
    <DialoguePreparationBaux ctx={ctx} fermer={fermer} ouvrirMigration={() => setMigration(true)} />
  );
}

export const extensionQuittancesBaux: ExtensionModule = {
  id: "quittances-des-baux",
  module: "module2",
  tablesLiees: [TABLE_TRESORERIE, TABLE_BAUX],
  deriver: (fiches, references) =>
    quittancesAvecPaiements(fiches, references[TABLE_TRESORERIE] ?? [], cleAujourdhui()) as Fiche[],
  actionsListe: [
    {
      id: "preparer",
      libelle: TITRE_PREPARATION,
      icone: "ajouter",
      visible: (ctx) => ctx.droits.peutEcrire,
      executer: (ctx) => (fermer) => <PreparationOuMigration ctx={ctx} fermer={fermer} />,
    },
    {
      id: "creer-baux",
      libelle: TITRE_MIGRATION,
      icone: "bail",
      // Offered while receipts without a lease remain (none named, or one since gone), to whoever may
      // write on the main device.
      visible: (ctx) => {
        if (!ctx.droits.peutEcrire || ctx.collaborateur) return false;
        const baux = numerosDesBaux(ctx.references[TABLE_BAUX] ?? []);
        return ctx.fiches.some((f) => quittanceSansBail(ficheStockee(f), baux));
      },
      executer: (ctx) => (fermer) => <DialogueMigration ctx={ctx} fermer={fermer} />,
    },
  ],
  actionsLigne: [encaisser, relancerQuittance],
  actionsFiche: [encaisser, relancerQuittance],
  sectionsFiche: [{ id: "paiements", rendre: (f, ctx) => <SectionPaiements fiche={f} ctx={ctx} /> }],
};

export const extensionBaux: ExtensionModule = {
  id: "comptes-des-baux",
  module: "module6",
  tablesLiees: [TABLE_LOYERS, TABLE_TRESORERIE],
  controlesFormulaire: (valeurs, stocke, references) =>
    controlesBailEnregistre(
      valeurs,
      stocke,
      stockees(references[TABLE_LOYERS] ?? []),
      references[TABLE_TRESORERIE] ?? [],
    ),
  actionsFiche: [
    {
      id: "relancer",
      libelle: "Relancer",
      icone: "partage",
      visible: (f, ctx) => bailEnRetard(f.numero_bail, ctx, ctx.references[TABLE_LOYERS] ?? []),
      async executer(f, ctx) {
        const r = await relancerBail(f, await lireDonneesBaux(ctx), {
          structure: ctx.structure,
          utilisateur: ctx.utilisateur,
          journaliser: !ctx.collaborateur && !ctx.modeFormation,
        });
        ctx.informer(r.message, r.ok ? "succes" : "erreur");
      },
    },
    {
      id: "depot-garantie",
      libelle: TITRE_DEPOT,
      icone: "banque",
      visible: (f, ctx) => ctx.droits.peutEcrire && texte(f.statut) !== STATUT_TERMINE,
      executer: (f, ctx) => (fermer) => <DialogueDepot ctx={ctx} bail={f} fermer={fermer} />,
    },
    {
      id: "reviser",
      libelle: TITRE_REVISION,
      icone: "bail",
      // Offered 60 days ahead of the clause's date, and after it until applied.
      visible: (f, ctx) => ctx.droits.peutEcrire && revisionAVenir(f, cleAujourdhui()) !== null,
      executer: (f, ctx) => (fermer) => <DialogueRevision ctx={ctx} bail={f} fermer={fermer} />,
    },
    {
      id: "cloturer",
      libelle: TITRE_CLOTURE,
      icone: "bail",
      visible: (f, ctx) =>
        ctx.droits.peutEcrire &&
        cloturable(
          f,
          depotDetenu(
            texte(f.numero_bail),
            stockees(ctx.references[TABLE_LOYERS] ?? []),
            ctx.references[TABLE_TRESORERIE] ?? [],
          ),
        ),
      executer: (f, ctx) => (fermer) => <DialogueCloture ctx={ctx} bail={f} fermer={fermer} />,
    },
    {
      id: "solde-whatsapp",
      libelle: "Envoyer le solde par WhatsApp",
      icone: "partage",
      async executer(f, ctx) {
        const r = await envoyerSolde(f, await lireDonneesBaux(ctx), ctx.structure);
        ctx.informer(r.message, r.ok ? "succes" : "erreur");
      },
    },
  ],
  documentsFiche: [
    {
      id: "releve",
      libelle: TITRE_RELEVE,
      icone: "document",
      async executer(f, ctx) {
        try {
          const r = await exporterReleve(f, await lireDonneesBaux(ctx), ctx.structure);
          ctx.informer(r.message, r.ok ? "succes" : "erreur");
        } catch (e) {
          ctx.informer(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, "erreur");
        }
      },
    },
    {
      id: "avis-revision",
      libelle: TITRE_AVIS_REVISION,
      icone: "document",
      visible: (f) => derniereRevision(f) !== null,
      async executer(f, ctx) {
        try {
          const r = await exporterAvisRevision(f, (await lireDonneesBaux(ctx)).biens, ctx.structure);
          ctx.informer(r.message, r.ok ? "succes" : "erreur");
        } catch (e) {
          ctx.informer(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, "erreur");
        }
      },
    },
    {
      id: "solde-tout-compte",
      libelle: TITRE_SOLDE,
      icone: "document",
      visible: (f, ctx) => clotureEnregistree(f, ctx.references[TABLE_TRESORERIE] ?? []) !== null,
      async executer(f, ctx) {
        try {
          const r = await exporterSoldeToutCompte(f, await lireDonneesBaux(ctx), ctx.structure);
          ctx.informer(r.message, r.ok ? "succes" : "erreur");
        } catch (e) {
          ctx.informer(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, "erreur");
        }
      },
    },
  ],
  sectionsFiche: [
    { id: "compte", rendre: (f, ctx) => <SectionCompteBail fiche={f} ctx={ctx} /> },
    { id: "depot", rendre: (f, ctx) => <SectionDepot fiche={f} ctx={ctx} /> },
    { id: "relances", rendre: (f, ctx) => <SectionEtapesBail fiche={f} ctx={ctx} /> },
  ],
};

/** Registers the leases' additions; called once at start-up, after the rent cycle. */
export function installerBaux(): void {
  enregistrerExtensionModule(extensionQuittancesBaux);
  enregistrerExtensionModule(extensionBaux);
}
