// Document and CSV tools of the module screen, ready to place: the screen keeps its list, selection and
// message bar, and hands the records to these actions. One hook holds the orientations and the open preview.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { DefinitionModule, ValeursFiche } from "../core";
import { BoutonFichier, Icone } from "../ui";
import { ApercuA4 } from "./ApercuA4";
import { exporterCsv, importerCsv, type OptionsImport } from "./csv";
import {
  messageExportPdf,
  messageFicheVierge,
  messageImpression,
  nomFichierApercu,
  nomFichierDocument,
} from "./messages";
import { choisirOrientation, orientationPour } from "./orientation";
import { ouvrirWhatsApp, type Orientation } from "./partage";
import { exporterFicheVierge, exporterPdf, imprimerDocument, produirePdf } from "./pdf";
import { requeteDocument, type ProfilDocument, type TypeRequete } from "./requete";
import { destinataireFiche, resumeFichePourWhatsApp } from "./resume";
import { SelecteurOrientation } from "./SelecteurOrientation";

export type TypeInfo = "info" | "succes" | "erreur";

export interface OptionsDocumentsModule {
  module: DefinitionModule;
  structure: ProfilDocument;
  peutEcrire: boolean;
  /** Shows one outcome sentence in the screen's message bar. */
  informer: (message: string, type?: TypeInfo) => void;
  utilisateur?: string;
  /** Save path of imported records (a collaborator's change hook); the main device's store by default. */
  enregistrer?: (valeurs: ValeursFiche) => Promise<boolean | unknown>;
  /** Saves imported lines many at once, all or none; preferred to `enregistrer` when given. */
  enregistrerLot?: OptionsImport["enregistrerLot"];
  /** After an import: reload the list and tell the application that data changed. */
  onImporte?: () => void;
  /** A record sheet's own title and mention; the module's central object by default. */
  enteteFiche?: (fiche: ValeursFiche) => EnteteFiche | undefined;
}

export interface EnteteFiche {
  titre: string;
  mention?: string;
}

interface DemandeApercu {
  type: TypeRequete;
  fiches: readonly ValeursFiche[];
  titre: string;
  mention?: string;
}

export interface DocumentsModule {
  module: DefinitionModule;
  peutEcrire: boolean;
  orientationListe: Orientation;
  orientationFiche: Orientation;
  changerOrientationListe(o: Orientation): void;
  changerOrientationFiche(o: Orientation): void;
  ouvrirApercuListe(fiches: readonly ValeursFiche[]): void;
  ouvrirApercuFiche(fiche: ValeursFiche): void;
  exporterSelection(fiches: readonly ValeursFiche[]): Promise<void>;
  exporterFiche(fiche: ValeursFiche): Promise<void>;
  imprimerFiche(fiche: ValeursFiche): Promise<void>;
  partagerFiche(fiche: ValeursFiche): Promise<void>;
  ficheVierge(): Promise<void>;
  exporterCsv(fiches: readonly ValeursFiche[]): Promise<void>;
  importerCsv(fichier: Blob): Promise<void>;
  /** The open preview, to render anywhere in the screen (null when closed). */
  apercu: ReactNode;
  /** For the device's Back button: closes the preview and answers true when one was open. */
  fermerApercu(): boolean;
}

export function useDocumentsModule(o: OptionsDocumentsModule): DocumentsModule {
  const { module, structure, informer } = o;
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => orientationPour("liste"));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => orientationPour("fiche"));
  const [demande, setDemandeBrute] = useState<DemandeApercu | null>(null);
  // The preview's status line shows only what its own document did: a message made for another record
  // (a payment recorded on the previous receipt) stays out of it.
  const [messageApercu, setMessageApercu] = useState("");
  const setDemande = (d: DemandeApercu | null) => {
    setMessageApercu("");
    setDemandeBrute(d);
  };
  const signaler = (texte: string, type: TypeInfo) => {
    setMessageApercu(texte);
    informer(texte, type);
  };
  const listeChoisieIci = useRef(false);

  // Entering a module takes both orientations from the stored preferences.
  useEffect(() => {
    setOrientationListe(orientationPour("liste"));
    setOrientationFiche(orientationPour("fiche"));
    listeChoisieIci.current = false;
    setDemandeBrute(null);
  }, [module.id]);

  const orientationDe = (type: TypeRequete) => (type === "liste" ? orientationListe : orientationFiche);
  const requete = (type: TypeRequete, fiches: readonly ValeursFiche[], titre: string, mention?: string) => ({
    ...requeteDocument(module, fiches, titre, orientationDe(type), type, structure),
    mention,
  });
  const entete = (fiche: ValeursFiche): EnteteFiche =>
    o.enteteFiche?.(fiche) ?? { titre: module.objetCentral };

  async function exporter(
    type: TypeRequete,
    fiches: readonly ValeursFiche[],
    titre: string,
    ouvrir = false,
    mention?: string,
  ) {
    const orientation = orientationDe(type);
    try {
      const r = await exporterPdf(
        requete(type, fiches, titre, mention),
        nomFichierDocument(module.id, orientation),
        ouvrir,
      );
      signaler(messageExportPdf(r, orientation), r.ok ? "succes" : "erreur");
    } catch (erreur) {
      signaler(messageExportPdf({ erreur }, orientation), "erreur");
    }
  }

  async function imprimer(
    type: TypeRequete,
    fiches: readonly ValeursFiche[],
    titre: string,
    mention?: string,
  ) {
    const orientation = orientationDe(type);
    try {
      const r = await imprimerDocument(requete(type, fiches, titre, mention));
      signaler(messageImpression(r, orientation), r.ok ? "succes" : "erreur");
    } catch (erreur) {
      signaler(messageImpression({ erreur }, orientation), "erreur");
    }
  }

  function changerOrientationListe(o: Orientation) {
    choisirOrientation("liste", o);
    listeChoisieIci.current = true;
    setOrientationListe(o);
  }
  function changerOrientationFiche(o: Orientation) {
    choisirOrientation("fiche", o);
    setOrientationFiche(o);
  }

  async function partagerFiche(fiche: ValeursFiche) {
    await ouvrirWhatsApp(resumeFichePourWhatsApp(module, fiche, structure), destinataireFiche(module, fiche));
    signaler("WhatsApp ouvert avec le récapitulatif de la fiche.", "succes");
  }

  const requeteApercu = useMemo(
    () =>
      demande
        ? {
            ...requeteDocument(
              module,
              demande.fiches,
              demande.titre,
              demande.type === "liste" ? orientationListe : orientationFiche,
              demande.type,
              structure,
            ),
            mention: demande.mention,
          }
        : null,
    [demande, module, structure, orientationListe, orientationFiche],
  );
  const genererPdfBase64 = useMemo(
    () => (requeteApercu ? () => produirePdf(requeteApercu).then((r) => r.base64) : undefined),
    [requeteApercu],
  );

  let apercu: ReactNode = null;
  if (demande && requeteApercu) {
    const { type, fiches, titre, mention } = demande;
    const orientation = orientationDe(type);
    apercu = (
      <ApercuA4
        {...requeteApercu}
        typeDocument={type}
        orientation={orientation}
        genererPdfBase64={genererPdfBase64}
        nomFichierPdf={nomFichierApercu(module.id, orientation)}
        onChangerOrientation={type === "liste" ? changerOrientationListe : changerOrientationFiche}
        onImprimer={() => imprimer(type, fiches, titre, mention)}
        onTelechargerPdf={() => exporter(type, fiches, titre, false, mention)}
        onOuvrirExterne={() => exporter(type, fiches, titre, true, mention)}
        onPartager={type === "fiche" && fiches.length === 1 ? () => partagerFiche(fiches[0]) : undefined}
        onFermer={() => setDemande(null)}
        statutOperation={messageApercu}
      />
    );
  }

  return {
    module,
    peutEcrire: o.peutEcrire,
    orientationListe,
    orientationFiche,
    changerOrientationListe,
    changerOrientationFiche,
    ouvrirApercuListe: (fiches) => setDemande({ type: "liste", fiches, titre: `État — ${module.nom}` }),
    ouvrirApercuFiche: (fiche) => setDemande({ type: "fiche", fiches: [fiche], ...entete(fiche) }),
    exporterSelection: (fiches) => exporter("liste", fiches, `${module.nom} — Sélection`),
    exporterFiche: (fiche) => {
      const e = entete(fiche);
      return exporter("fiche", [fiche], e.titre, false, e.mention);
    },
    imprimerFiche: (fiche) => {
      const e = entete(fiche);
      return imprimer("fiche", [fiche], e.titre, e.mention);
    },
    partagerFiche,
    async ficheVierge() {
      const orientation = listeChoisieIci.current ? orientationListe : orientationPour("vierge");
      try {
        const r = await exporterFicheVierge(module, structure, orientation);
        informer(messageFicheVierge(r, orientation), r.ok ? "succes" : "erreur");
      } catch (erreur) {
        informer(messageFicheVierge({ erreur }, orientation), "erreur");
      }
    },
    async exporterCsv(fiches) {
      const r = await exporterCsv(module, fiches);
      if (r) informer(r.message, r.ok ? "succes" : "erreur");
    },
    async importerCsv(fichier) {
      const r = await importerCsv(module, fichier, {
        peutEcrire: o.peutEcrire,
        utilisateur: o.utilisateur,
        enregistrer: o.enregistrer,
        enregistrerLot: o.enregistrerLot,
      });
      if (r.ok) o.onImporte?.();
      informer(r.message, r.ok ? "succes" : "erreur");
    },
    apercu,
    fermerApercu() {
      if (!demande) return false;
      setDemande(null);
      return true;
    },
  };
}

/** The list tools: "Importer CSV", "CSV", list orientation, "Alignement", "Aperçu", "Fiche vierge". */
export function BarreOutilsDocuments({
  documents: d,
  fiches,
  alignement,
  onOutilUtilise,
}: {
  documents: DocumentsModule;
  /** The visible list, after search and status filter, in the displayed order. */
  fiches: readonly ValeursFiche[];
  /** The alignment mode, when the screen offers it. */
  alignement?: { actif: boolean; nombre: number; basculer: () => void };
  /** Lets a phone's drop-down close after any tool. */
  onOutilUtilise?: () => void;
}) {
  const vide = fiches.length === 0;
  const apres = (action: () => unknown) => () => {
    onOutilUtilise?.();
    void action();
  };
  return (
    <>
      {d.peutEcrire && (
        <>
          <BoutonFichier
            libelleFichier="Fichier CSV à importer"
            accept=".csv,text/csv"
            onChange={(e) => {
              const fichier = e.currentTarget.files?.[0];
              // Reset at once, so that choosing the same file again starts a new import.
              e.currentTarget.value = "";
              onOutilUtilise?.();
              if (fichier) void d.importerCsv(fichier);
            }}
          >
            <Icone nom="importer" /> Importer CSV
          </BoutonFichier>
        </>
      )}
      <button
        type="button"
        className="btn btn-secondaire"
        disabled={vide}
        onClick={apres(() => d.exporterCsv(fiches))}
      >
        <Icone nom="exporter" /> CSV
      </button>
      <SelecteurOrientation
        compact
        type="liste"
        orientation={d.orientationListe}
        onChange={(o) => {
          d.changerOrientationListe(o);
          onOutilUtilise?.();
        }}
      />
      {alignement && (
        <button
          type="button"
          className={`btn ${alignement.actif ? "btn-primaire" : "btn-secondaire"}`}
          aria-pressed={alignement.actif}
          title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
          onClick={apres(alignement.basculer)}
        >
          Alignement{alignement.nombre ? ` (${alignement.nombre})` : ""}
        </button>
      )}
      <button
        type="button"
        className="btn btn-secondaire"
        disabled={vide}
        onClick={apres(() => d.ouvrirApercuListe(fiches))}
      >
        <Icone nom="apercu" /> Aperçu
      </button>
      <button type="button" className="btn btn-secondaire" onClick={apres(d.ficheVierge)}>
        <Icone nom="document" /> Fiche vierge
      </button>
    </>
  );
}

/** The record sheet's document actions: "WhatsApp", orientation, "Aperçu", "Imprimer", "Exporter PDF". */
export function ActionsDocumentsFiche({
  documents: d,
  fiche,
  telephone = false,
}: {
  documents: DocumentsModule;
  fiche: ValeursFiche;
  /** In the phone layout the primary action reads "PDF interne" and opens the preview. */
  telephone?: boolean;
}) {
  return (
    <>
      <button type="button" className="btn btn-secondaire" onClick={() => void d.partagerFiche(fiche)}>
        <Icone nom="partage" /> WhatsApp
      </button>
      <SelecteurOrientation
        compact
        type="fiche"
        orientation={d.orientationFiche}
        onChange={d.changerOrientationFiche}
      />
      <button type="button" className="btn btn-secondaire" onClick={() => d.ouvrirApercuFiche(fiche)}>
        <Icone nom="apercu" /> Aperçu
      </button>
      <button type="button" className="btn btn-secondaire" onClick={() => void d.imprimerFiche(fiche)}>
        <Icone nom="imprimer" /> Imprimer
      </button>
      <button
        type="button"
        className="btn btn-primaire"
        onClick={() => (telephone ? d.ouvrirApercuFiche(fiche) : void d.exporterFiche(fiche))}
      >
        <Icone nom="exporter" /> {telephone ? "PDF interne" : "Exporter PDF"}
      </button>
    </>
  );
}
