// The record form's state and operations: start new, start edit, change a value, save, leave, quick creation.
import { useState } from "react";
import { appliquerCalculs, moduleParTable, type DefinitionModule, type Fiche } from "../core";
import type { Permissions } from "../comptes/roles";
import type { CreationRapide } from "./DialogueCreationRapide";
import type { ResultatEnregistrement } from "../depot";
import { controlesExtensions, ficheStockee, type TypeInfo } from "./extensions";
import {
  changerValeur,
  cleAffichage,
  ecrireBrouillon,
  sansChampsMasques,
  supprimerBrouillon,
  validerCleUnique,
  validerValeurs,
  valeursEdition,
  valeursInitiales,
  valeursNouvelle,
  type ChampsMasques,
  type Erreurs,
  type Valeurs,
} from "./formulaire";
import type { ListeModule } from "./useListeModule";

export interface OptionsFormulaireModule {
  config: DefinitionModule;
  modeFormation: boolean;
  droits: Permissions;
  /** Fields the account does not receive: neither shown, required nor sent. */
  masques: ChampsMasques;
  collaborateur: boolean;
  liste: ListeModule;
  informer: (texte: string, type?: TypeInfo) => void;
  /** The one save path. */
  chemin: (table: string, valeurs: Valeurs, versionBase?: number) => Promise<ResultatEnregistrement>;
  /** Remembers the list's place and switches the screen to the form. */
  ouvrirFormulaire: () => void;
  revenirALaListe: () => void;
  onDonneesModifiees: () => void;
  /** True while the form is the current sub-view. */
  formulaireOuvert: boolean;
}

export function useFormulaireModule(o: OptionsFormulaireModule) {
  const { config, modeFormation, droits, masques, informer, liste } = o;
  const [valeurs, setValeurs] = useState<Valeurs>({});
  const [erreurs, setErreurs] = useState<Erreurs>({});
  const [idEdition, setIdEdition] = useState<string | null>(null);
  const [versionBase, setVersionBase] = useState<number | null>(null);
  const [sale, setSale] = useState(false);
  const [dialogueNonEnregistre, setDialogueNonEnregistre] = useState(false);
  const [creationRapide, setCreationRapide] = useState<CreationRapide | null>(null);

  function finirEdition() {
    setSale(false);
    setDialogueNonEnregistre(false);
    setIdEdition(null);
    setVersionBase(null);
  }

  function demarrerNouveau() {
    if (!droits.peutEcrire) {
      informer("Rôle Lecteur : la création d'enregistrements n'est pas autorisée.", "erreur");
      return;
    }
    setValeurs(valeursNouvelle(config, modeFormation));
    setIdEdition(null);
    setVersionBase(null);
    setErreurs({});
    setSale(false);
    setDialogueNonEnregistre(false);
    setCreationRapide(null);
    o.ouvrirFormulaire();
  }

  function demarrerEdition(fiche: Fiche) {
    if (!droits.peutEcrire) {
      informer("Rôle Lecteur : la modification n'est pas autorisée.", "erreur");
      return;
    }
    setValeurs(valeursEdition(config, fiche));
    setIdEdition(fiche.id);
    setVersionBase(Number(fiche.version_enregistrement) || 1);
    setErreurs({});
    setSale(false);
    setDialogueNonEnregistre(false);
    o.ouvrirFormulaire();
  }

  function quitterFormulaire(force: boolean) {
    if (!force && o.formulaireOuvert && sale) {
      setDialogueNonEnregistre(true);
      return;
    }
    finirEdition();
    o.revenirALaListe();
  }

  // Abandoning discards the draft too, as the dialog says: the next new form starts afresh.
  function abandonnerFormulaire() {
    if (idEdition === null) supprimerBrouillon(config.id, modeFormation);
    quitterFormulaire(true);
  }

  function modifierValeur(cle: string, valeur: unknown, base: Valeurs = valeurs, refs = liste.references) {
    const copie = changerValeur(config, base, cle, valeur, refs);
    setValeurs(copie);
    setSale(true);
    if (idEdition === null) ecrireBrouillon(config.id, modeFormation, copie);
  }

  async function enregistrer() {
    if (!droits.peutEcrire) {
      informer("Rôle Lecteur : enregistrement refusé (lecture seule).", "erreur");
      return;
    }
    const calculees = appliquerCalculs(config, valeurs);
    const stockee = liste.fiches.find((f) => f.id === idEdition);
    const liees = controlesExtensions(
      config.id,
      calculees,
      stockee && ficheStockee(stockee),
      liste.references,
    );
    const trouvees = {
      // A field this account does not receive is one it could not mend.
      ...Object.fromEntries(Object.entries(liees).filter(([cle]) => !masques.has(cle))),
      ...validerCleUnique(config, calculees, liste.fiches, idEdition),
      ...validerValeurs(config, calculees, masques),
    };
    setErreurs(trouvees);
    if (Object.keys(trouvees).length) {
      setDialogueNonEnregistre(false);
      return;
    }
    const aEnregistrer: Valeurs = { ...sansChampsMasques(calculees, masques), est_exemple: false };
    if (idEdition !== null) aEnregistrer.id = idEdition;
    else delete aEnregistrer.id;
    const creation = idEdition === null;
    let resultat;
    try {
      resultat = await o.chemin(config.table, aEnregistrer, versionBase ?? undefined);
    } catch (e) {
      resultat = {
        ok: false as const,
        message: `Enregistrement non appliqué : ${e instanceof Error ? e.message : e}`,
      };
    }
    if (!resultat.ok) {
      informer(resultat.message || "Enregistrement non appliqué.", "erreur");
      setDialogueNonEnregistre(false);
      if (resultat.conflit) {
        setSale(false);
        setIdEdition(null);
        setVersionBase(null);
        o.revenirALaListe();
      }
      return;
    }
    if (creation) supprimerBrouillon(config.id, modeFormation);
    informer(
      resultat.message || (creation ? "Enregistrement créé avec succès." : "Modifications enregistrées."),
      "succes",
    );
    finirEdition();
    await liste.charger();
    o.onDonneesModifiees();
    o.revenirALaListe();
  }

  // Quick creation of a referenced record.
  function ouvrirCreationRapide(cle: string) {
    const champ = config.champs.find((c) => c.cle === cle);
    const cible = champ?.reference ? moduleParTable(champ.reference) : undefined;
    if (!cible || !droits.peutEcrire) return;
    setCreationRapide({ cle, cible, valeurs: valeursInitiales(cible), erreur: "" });
  }

  async function creerEtSelectionner(fiche: Fiche, message: string | undefined, cible: DefinitionModule) {
    const cle = cleAffichage(fiche);
    let refs = liste.references;
    try {
      refs = { ...liste.references, ...(await liste.lireReferences()) };
      if (o.collaborateur && !refs[cible.table]?.some((f) => f.id === fiche.id)) {
        refs[cible.table] = [...(refs[cible.table] ?? []), fiche];
      }
      liste.setReferences(refs);
    } catch {
      /* the selection below still works from the stored record */
    }
    if (creationRapide) modifierValeur(creationRapide.cle, cle, valeurs, refs);
    setCreationRapide(null);
    o.onDonneesModifiees();
    informer(message || `${cible.objetCentral} « ${cle} » créé et sélectionné.`, "succes");
  }

  /** Opening a module (or switching training mode) starts without any form state. */
  function reinitialiser() {
    setCreationRapide(null);
    setDialogueNonEnregistre(false);
    setSale(false);
    setIdEdition(null);
    setErreurs({});
  }

  return {
    valeurs,
    erreurs,
    idEdition,
    sale,
    dialogueNonEnregistre,
    setDialogueNonEnregistre,
    creationRapide,
    setCreationRapide,
    demarrerNouveau,
    demarrerEdition,
    quitterFormulaire,
    abandonnerFormulaire,
    modifierValeur,
    enregistrer,
    ouvrirCreationRapide,
    creerEtSelectionner,
    reinitialiser,
  };
}
