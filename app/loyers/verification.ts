// Receipts that can be checked. Issuing a "Quittance de loyer" or a "Reçu de paiement partiel" journals it
// (reference, amount, date); its check code is cut from a digest of that chained entry and of the three
// values, so a code found here vouches for one receipt of one amount, and a copy whose amount was changed
// no longer matches its code. The QR code of the receipt carries the same four values.
import {
  dateDuJour,
  formaterMontant,
  journaliser,
  lireEntreesAction,
  lireNombreSaisi,
  sha256HexSync,
  texte,
  valeurNumerique,
  type EntreeJournal,
  type ValeursFiche,
} from "../core";

export const ACTION_RECU_EMIS = "RECU_EMIS";
export const TITRE_VERIFICATION = "Vérifier un reçu";
const TABLE_LOYERS = "locations_loyers";
const PREFIXE_QR = "VANTRO-RECU";

/** What a printed receipt states, and what its code binds. */
export interface ContenuRecu {
  reference: string;
  /** Amount received, in whole currency units. */
  montant: number;
  /** Date of issue, "JJ/MM/AAAA". */
  date: string;
}

/** A receipt issued on this device, as its journal entry tells it. */
export interface RecuEmis extends ContenuRecu {
  titre: string;
  locataire: string;
  code: string;
  entree: EntreeJournal;
}

// Crockford's base 32: no I, L, O, U, so a code read aloud or typed from paper is not mistaken.
const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
const LONGUEUR_CODE = 10;

/** "K7M2P-9QXDT": 50 bits of SHA-256 over the journal entry's own digest and the receipt's three values. */
export function codeVerification(hashEntree: string, r: ContenuRecu): string {
  const empreinte = sha256HexSync(`recu|${hashEntree}|${r.reference}|${Math.round(r.montant)}|${r.date}`);
  let bits = BigInt(`0x${empreinte.slice(0, 13)}`) >> 2n; // 52 bits read, 50 kept
  let code = "";
  for (let i = 0; i < LONGUEUR_CODE; i++) {
    code = ALPHABET[Number(bits & 31n)] + code;
    bits >>= 5n;
  }
  return `${code.slice(0, 5)}-${code.slice(5)}`;
}

/** A typed code in its printed form, or null when it cannot be one (look-alike letters are read as digits). */
export function normaliserCode(saisie: string): string | null {
  const brut = saisie
    .toUpperCase()
    .replace(/[\s-]+/g, "")
    .replace(/O/g, "0")
    .replace(/[IL]/g, "1");
  if (brut.length !== LONGUEUR_CODE || [...brut].some((c) => !ALPHABET.includes(c))) return null;
  return `${brut.slice(0, 5)}-${brut.slice(5)}`;
}

/** The QR code's text: readable by any phone's camera as it stands, and read back by "Vérifier un reçu". */
export function texteQrRecu(r: ContenuRecu & { code: string }): string {
  return [
    PREFIXE_QR,
    `Ref: ${r.reference}`,
    `Montant: ${Math.round(r.montant)}`,
    `Date: ${r.date}`,
    `Code: ${r.code}`,
  ].join("\n");
}

/** The values of a receipt's QR text; null when the text is not one. */
export function lireTexteQr(t: string): (ContenuRecu & { code: string }) | null {
  const lignes = t.replace(/\r/g, "").split("\n");
  if (lignes[0]?.trim() !== PREFIXE_QR) return null;
  const valeurs = new Map<string, string>();
  for (const l of lignes.slice(1)) {
    const i = l.indexOf(":");
    if (i > 0) valeurs.set(l.slice(0, i).trim(), l.slice(i + 1).trim());
  }
  const montant = valeurs.get("Montant") ?? "";
  const code = normaliserCode(valeurs.get("Code") ?? "");
  if (!code || !/^\d+$/.test(montant)) return null;
  return {
    reference: valeurs.get("Ref") ?? "",
    montant: Number(montant),
    date: valeurs.get("Date") ?? "",
    code,
  };
}

interface DetailsRecu extends ContenuRecu {
  titre: string;
  locataire: string;
}

function lireDetails(e: EntreeJournal): DetailsRecu | null {
  try {
    const d = JSON.parse(e.details) as Partial<DetailsRecu>;
    if (typeof d.reference !== "string" || typeof d.montant !== "number" || typeof d.date !== "string")
      return null;
    return {
      reference: d.reference,
      montant: d.montant,
      date: d.date,
      titre: texte(d.titre),
      locataire: texte(d.locataire),
    };
  } catch {
    return null;
  }
}

/** The receipts an entry list holds, each with its code (entries that are no receipt are skipped). */
export function recusEmis(entrees: readonly EntreeJournal[]): RecuEmis[] {
  const recus: RecuEmis[] = [];
  for (const entree of entrees) {
    if (entree.action !== ACTION_RECU_EMIS) continue;
    const d = lireDetails(entree);
    if (d) recus.push({ ...d, code: codeVerification(entree.hash_courant, d), entree });
  }
  return recus;
}

export interface Emission {
  /** Journals the receipt; resolves to the chained entry. */
  journaliser(cible: string, details: string): Promise<EntreeJournal>;
  /** Receipts already issued (the same receipt for the same amount keeps its first code). */
  entrees(): Promise<EntreeJournal[]>;
}

/** This device's journal, under the signed-in account. */
export function emissionLocale(utilisateur: string): Emission {
  return {
    journaliser: (cible, details) => journaliser(utilisateur, ACTION_RECU_EMIS, cible, details),
    entrees: () => lireEntreesAction(ACTION_RECU_EMIS),
  };
}

/** Where receipts are journaled, and so carry a check code: this device's own records, outside training. */
export function emissionDe(ctx: {
  collaborateur: boolean;
  modeFormation: boolean;
  utilisateur: string;
}): Emission | undefined {
  return ctx.collaborateur || ctx.modeFormation ? undefined : emissionLocale(ctx.utilisateur);
}

/**
 * The receipt as it will be printed, journaled once: printing it again for the same amount gives back the
 * first issue (its date and code); a new payment makes a new receipt with a code of its own.
 */
export async function emettreRecu(
  f: ValeursFiche,
  titre: string,
  emission: Emission,
  maintenant = new Date(),
): Promise<RecuEmis> {
  const cible = `${TABLE_LOYERS}:${texte(f.id)}`;
  const reference = texte(f.reference_loyer) || texte(f.id).slice(0, 8);
  const montant = Math.round(valeurNumerique(f.montant_verse));
  const deja = recusEmis((await emission.entrees()).filter((e) => e.cible === cible)).find(
    (r) => r.reference === reference && r.montant === montant && r.titre === titre,
  );
  if (deja) return deja;
  const details: DetailsRecu = {
    reference,
    montant,
    date: dateDuJour(maintenant),
    titre,
    locataire: texte(f.locataire_nom),
  };
  const entree = await emission.journaliser(cible, JSON.stringify(details));
  return { ...details, code: codeVerification(entree.hash_courant, details), entree };
}

export type IssueVerification =
  | { etat: "authentique"; recu: RecuEmis; message: string }
  | { etat: "modifie"; recu: RecuEmis; message: string }
  | { etat: "inconnu"; message: string }
  | { etat: "invalide"; message: string };

export interface SaisieVerification {
  /** The code as typed, or the whole text read from the QR code. */
  code: string;
  /** The amount printed on the paper, when the person checking typed it. */
  montant?: string;
}

/**
 * Whether a receipt with this code was issued here, for how much and when. A QR text is checked on all it
 * carries; an amount, typed or read, must be the one the code was made for.
 */
export function verifierRecu(
  saisie: SaisieVerification,
  recus: readonly RecuEmis[],
  devise: string,
): IssueVerification {
  const qr = lireTexteQr(saisie.code);
  const code = qr?.code ?? normaliserCode(saisie.code);
  if (!code) {
    return {
      etat: "invalide",
      message:
        "Code de vérification illisible : saisissez les 10 caractères imprimés sous le QR code du reçu (par exemple K7M2P-9QXDT).",
    };
  }
  let montantLu: number | undefined = qr?.montant;
  if (saisie.montant?.trim()) {
    const n = lireNombreSaisi(saisie.montant, false);
    if (n === "" || n < 0) {
      return { etat: "invalide", message: "Montant illisible : saisissez le montant imprimé sur le reçu." };
    }
    montantLu = n;
  }
  const recu = recus.find((r) => r.code === code);
  if (!recu) {
    return {
      etat: "inconnu",
      message: `Reçu inconnu : aucun reçu émis ici ne porte le code ${code}. Ne le tenez pas pour preuve de paiement.`,
    };
  }
  const montant = (v: number) => formaterMontant(v, devise);
  const ecarts: string[] = [];
  if (montantLu !== undefined && montantLu !== recu.montant)
    ecarts.push(`le montant (${montant(montantLu)} au lieu de ${montant(recu.montant)})`);
  if (qr && qr.reference !== recu.reference)
    ecarts.push(`la référence (${qr.reference} au lieu de ${recu.reference})`);
  if (qr && qr.date !== recu.date) ecarts.push(`la date (${qr.date} au lieu de ${recu.date})`);
  const quoi = `${recu.titre || "Reçu"} ${recu.reference}${recu.locataire ? ` de ${recu.locataire}` : ""}`;
  if (ecarts.length) {
    return {
      etat: "modifie",
      recu,
      message: `Reçu refusé : le code ${code} a été émis ici pour ${quoi}, de ${montant(recu.montant)} le ${recu.date}. Ce reçu en diffère par ${ecarts.join(", ")} : il a été modifié.`,
    };
  }
  return {
    etat: "authentique",
    recu,
    message: `Reçu authentique : ${quoi}, de ${montant(recu.montant)}, émis le ${recu.date}.`,
  };
}
