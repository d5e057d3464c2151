// What the sheet does with a chosen file, in one place: size before reading, then the bytes' kind, the
// photo's reduction, and only then the store. A refusal stores nothing and says why.
import { verifierTaille } from "./controle";
import { preparerPiece, type OutilImage } from "./reduction";
import { ajouterPiece, type PieceJointe } from "./stockage";
import { demanderConservation } from "./conservation";

export interface FichierChoisi {
  nom: string;
  taille: number;
  lire(): Promise<Uint8Array>;
}

export function fichierDuNavigateur(f: File): FichierChoisi {
  return {
    nom: f.name || "fichier",
    taille: f.size,
    lire: async () => new Uint8Array(await f.arrayBuffer()),
  };
}

export type ResultatAjout =
  { ok: true; piece: PieceJointe; message: string } | { ok: false; message: string };

export interface OptionsAjout {
  table: string;
  ficheId: string;
  utilisateur: string;
  outil?: OutilImage | null;
}

export type PieceVerifiee =
  | { ok: true; nom: string; octets: Uint8Array; type: PieceJointe["type"]; reduite: boolean }
  | { ok: false; message: string };

/** Checks and reduces a chosen file, without storing it (the collaborator's browser sends it instead). */
export async function verifierFichierChoisi(
  f: FichierChoisi,
  outil?: OutilImage | null,
): Promise<PieceVerifiee> {
  const refus = verifierTaille(f.nom, f.taille);
  if (refus) return { ok: false, message: refus };
  let octets: Uint8Array;
  try {
    octets = await f.lire();
  } catch {
    return { ok: false, message: `Le fichier « ${f.nom} » n'a pas pu être lu. Rien n'a été ajouté.` };
  }
  const prete =
    outil === undefined ? await preparerPiece(f.nom, octets) : await preparerPiece(f.nom, octets, outil);
  if (!prete.ok) return prete;
  return { ok: true, nom: f.nom, octets: prete.octets, type: prete.type, reduite: prete.reduite };
}

export const messageAjout = (nom: string, reduite: boolean) =>
  reduite
    ? `Photo « ${nom} » réduite à 2 000 px et ajoutée aux pièces jointes.`
    : `Pièce jointe « ${nom} » ajoutée.`;

export async function ajouterFichier(f: FichierChoisi, o: OptionsAjout): Promise<ResultatAjout> {
  const v = await verifierFichierChoisi(f, o.outil);
  if (!v.ok) return v;
  let piece: PieceJointe;
  try {
    piece = await ajouterPiece({
      table: o.table,
      ficheId: o.ficheId,
      nom: v.nom,
      type: v.type,
      octets: v.octets,
      utilisateur: o.utilisateur,
    });
  } catch (e) {
    const detail = e instanceof Error ? e.message : String(e);
    return { ok: false, message: `Pièce jointe non enregistrée : ${detail}` };
  }
  void demanderConservation();
  return { ok: true, piece, message: messageAjout(v.nom, v.reduite) };
}
