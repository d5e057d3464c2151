// Form layout: width profiles, rows that add up to 100 %, and phone columns, all derived from the fields.
import type { DefinitionChamp } from "../core";
import { presenterChamp } from "./libelles";

export type Profil = "pleine_largeur" | "etendu" | "genereux" | "modere" | "compact";
export type ColonneTelephone = "half" | "full";

export const POIDS: Record<Profil, number> = {
  pleine_largeur: 100,
  etendu: 40,
  genereux: 30,
  modere: 20,
  compact: 10,
};

export interface PlaceChamp {
  cle: string;
  profil: Profil;
  poids: number;
  rangee: number;
  pourcentage: number;
  colonneTelephone: ColonneTelephone;
}

const PLEINE_LARGEUR =
  /observation|commentaire|remarque|notelong|noteslong|note_long|notes_long|descriptionlong|description_long|protocole|programmedetail|programme_detail|consignes|bibliographie/;
const CLES_COMPACTES = new Set(
  (
    "age coefficient coef credit credits credit_ects credits_ects credit_valides credits_valides seuil " +
    "seuil_alerte seuil_mini qte quantite quantite_stock effectif effectif_presents nouveaux_visiteurs " +
    "taille_foyer duree duree_jours duree_minutes heures heures_prevues temps_compose note note_obtenue " +
    "note_visee taux pourcent pourcentage rang etage places chambres pax score code_postal cp"
  ).split(" "),
);
const GRANDEURS_NON_COMPACTES =
  /kilometr|compteur|annee|surface|superficie|montant|prix|cout|valeur|budget|solde|reste|verse|attendu|salaire|loyer|taxe/;
const MOTS_ETENDUS = (
  "nom_complet nom_prenom client_nom patient_nom conducteur_nom nom_patient nom_client nom_fidele " +
  "nom_organisme nom_structure signataire_nom chauffeur beneficiaire employe salarie fidele responsable " +
  "prescripteur enseignant designation intitule libelle motif sujet theme objet formation matiere " +
  "medicament article prestation evenement email courriel"
).split(" ");
const MOTS_GENEREUX = (
  "adresse rue avenue boulevard voie lieu emplacement etablissement universite centre organisme " +
  "prestataire fournisseur grossiste bailleur compagnie hotel destination consulat departement ministere " +
  "classe_therapeutique categorie rubrique poste volet bloc service guichet chapitre procedure itineraire " +
  "trajet bien logement immeuble fonction signataire_fonction mutuelle entite"
).split(" ");
const MOTS_MODERES = (
  "ville commune localite quartier cellule pays zone telephone tel whatsapp date statut etat mode_ sens " +
  "type_ session serie niveau salle amphi rayon creneau plaque immatriculation lot code ref reference " +
  "numero num matricule civilite sexe genre pin identifiant kilometr surface superficie"
).split(" ");

const contientUn = (cle: string, mots: string[]) => mots.some((m) => cle.includes(m));

export function profilDuChamp(champ: DefinitionChamp): Profil {
  const cle = champ.cle.toLowerCase();
  const libelle = (champ.libelle ?? "").toLowerCase();
  const type = champ.type;
  if (type === "textarea" || PLEINE_LARGEUR.test(cle)) return "pleine_largeur";
  if (CLES_COMPACTES.has(cle) || /^(?:nb_|nombre_)\w+$/.test(cle) || /\bage\b/.test(libelle))
    return "compact";
  if ((type === "entier" || type === "decimal") && !GRANDEURS_NON_COMPACTES.test(cle)) return "compact";
  if (["date", "montant", "calcule", "statut", "booleen"].includes(type)) return "modere";
  if (/^(?:code|ref|reference|numero|num|matricule)(?:_|$)/.test(cle) || type === "reference")
    return "modere";
  if (type === "select") {
    const plusLongue = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return plusLongue > 24 || contientUn(cle, MOTS_GENEREUX) ? "genereux" : "modere";
  }
  if (contientUn(cle, MOTS_ETENDUS) || libelle.includes("nom complet")) return "etendu";
  if (contientUn(cle, MOTS_GENEREUX) || /\badresse\b/.test(libelle)) return "genereux";
  if (
    contientUn(cle, MOTS_MODERES) ||
    /(^|[^\p{L}])(ville|commune|localite|telephone|téléphone)(?=$|[^\p{L}])/u.test(libelle)
  )
    return "modere";
  if (champ.court) return "modere";
  return "genereux";
}

/** Rows of field indexes: greedy packing, then lone narrow fields are merged with their neighbours. */
export function construireRangees(poids: number[]): number[][] {
  const rangees: number[][] = [];
  let courante: number[] = [];
  const total = (r: number[]) => r.reduce((s, i) => s + poids[i], 0);
  poids.forEach((p, i) => {
    if (p === 100) {
      if (courante.length) rangees.push(courante);
      rangees.push([i]);
      courante = [];
      return;
    }
    if (courante.length && (total(courante) + p > 100 || courante.length >= 4)) {
      rangees.push(courante);
      courante = [];
    }
    courante.push(i);
  });
  if (courante.length) rangees.push(courante);

  for (let r = 1; r < rangees.length;) {
    const rangee = rangees[r];
    const precedente = rangees[r - 1];
    if (rangee.length === 1 && poids[rangee[0]] <= 30 && poids[precedente[0]] !== 100) {
      if (precedente.length < 4 && total(precedente) + poids[rangee[0]] <= 115) {
        precedente.push(rangee[0]);
        rangees.splice(r, 1);
        continue;
      }
      if (precedente.length >= 2) rangee.unshift(precedente.pop() as number);
    }
    r++;
  }
  return rangees;
}

/** Percentages of one row from its weights; every field keeps at least 10. */
export function pourcentagesRangee(poids: number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const somme = poids.reduce((s, p) => s + p, 0);
  if (somme <= 0) {
    const part = Math.floor(100 / n);
    return poids.map((_, i) => (i === 0 ? 100 - part * (n - 1) : part));
  }
  if (somme === 100) return [...poids];
  const exactes = poids.map((p) => (p * 100) / somme);
  const parts = exactes.map((e) => Math.max(10, Math.floor(e)));
  let ecart = 100 - parts.reduce((s, p) => s + p, 0);
  const indices = poids.map((_, i) => i);
  if (ecart > 0) {
    const ordre = indices.sort((a, b) => {
      const fa = exactes[a] - Math.floor(exactes[a]);
      const fb = exactes[b] - Math.floor(exactes[b]);
      return fb - fa || poids[b] - poids[a] || a - b;
    });
    for (let k = 0; ecart > 0; k++, ecart--) parts[ordre[k % n]]++;
  } else if (ecart < 0) {
    const ordre = indices.sort((a, b) => parts[b] - parts[a] || a - b);
    for (let pas = 0; ecart < 0 && pas < 4 * n; pas++) {
      const i = ordre[pas % n];
      if (parts[i] > 10) {
        parts[i]--;
        ecart++;
      }
    }
  }
  return parts;
}

/** Narrow fields pair up two by two on phones; anything else takes the whole line. */
export function colonnesTelephone(compatibles: boolean[]): ColonneTelephone[] {
  const colonnes: ColonneTelephone[] = compatibles.map(() => "full");
  let enAttente: number | null = null;
  compatibles.forEach((ok, i) => {
    if (!ok) {
      enAttente = null;
      return;
    }
    if (enAttente === null) {
      enAttente = i;
    } else {
      colonnes[enAttente] = "half";
      colonnes[i] = "half";
      enAttente = null;
    }
  });
  return colonnes;
}

/** Layout of the visible fields, in their order. */
export function disposerChamps(champs: DefinitionChamp[], devise = "FCFA"): PlaceChamp[] {
  const profils = champs.map(profilDuChamp);
  const poids = profils.map((p) => POIDS[p]);
  const telephone = colonnesTelephone(champs.map((c) => presenterChamp(c, devise).demiLargeurCompatible));
  const places: PlaceChamp[] = champs.map((c, i) => ({
    cle: c.cle,
    profil: profils[i],
    poids: poids[i],
    rangee: 0,
    pourcentage: 100,
    colonneTelephone: telephone[i],
  }));
  construireRangees(poids).forEach((rangee, r) => {
    const parts = pourcentagesRangee(rangee.map((i) => poids[i]));
    rangee.forEach((i, k) => {
      places[i].rangee = r;
      places[i].pourcentage = parts[k];
    });
  });
  return places;
}
