// Amounts written in words, as a receipt states them ("cent dix mille francs CFA"), in traditional French
// spelling: hyphens inside the tens, "et" before "un" and "onze" (not after "quatre-vingt"), plural "s" on
// "vingt" and "cent" only when they end the number or precede "millions" or "milliards".

const UNITES = [
  "zéro",
  "un",
  "deux",
  "trois",
  "quatre",
  "cinq",
  "six",
  "sept",
  "huit",
  "neuf",
  "dix",
  "onze",
  "douze",
  "treize",
  "quatorze",
  "quinze",
  "seize",
  "dix-sept",
  "dix-huit",
  "dix-neuf",
];
const DIZAINES = [
  "",
  "",
  "vingt",
  "trente",
  "quarante",
  "cinquante",
  "soixante",
  "soixante",
  "quatre-vingt",
  "quatre-vingt",
];

/** 0 to 99; `finale` when nothing follows but a noun that takes the plural (or nothing at all). */
function dizaines(n: number, finale: boolean): string {
  if (n < 20) return UNITES[n];
  const d = Math.floor(n / 10);
  let u = n % 10;
  // 70-79 and 90-99 count on from ten: soixante-dix, quatre-vingt-onze.
  if (d === 7 || d === 9) u += 10;
  const base = DIZAINES[d];
  if (u === 0) return d === 8 && finale ? "quatre-vingts" : base;
  if ((u === 1 || u === 11) && d !== 8 && d !== 9) return `${base} et ${UNITES[u]}`;
  return `${base}-${UNITES[u]}`;
}

/** 0 to 999. */
function centaines(n: number, finale: boolean): string {
  const c = Math.floor(n / 100);
  const reste = n % 100;
  const fin = reste ? dizaines(reste, finale) : "";
  if (c === 0) return fin;
  const cent = c === 1 ? "cent" : `${UNITES[c]} cent${!reste && finale ? "s" : ""}`;
  return fin ? `${cent} ${fin}` : cent;
}

const GRANDS: [number, string][] = [
  [1e9, "milliard"],
  [1e6, "million"],
];

/** A whole number of 0 to 999 999 999 999 in words. */
export function nombreEnLettres(valeur: number): string {
  let n = Math.floor(Math.abs(valeur));
  if (!Number.isFinite(n) || n >= 1e12) return String(valeur);
  if (n === 0) return UNITES[0];
  const mots: string[] = [];
  for (const [taille, nom] of GRANDS) {
    const q = Math.floor(n / taille);
    n %= taille;
    if (q) mots.push(`${centaines(q, true)} ${nom}${q > 1 ? "s" : ""}`);
  }
  const milliers = Math.floor(n / 1000);
  n %= 1000;
  // "mille" never takes an "s" and is never preceded by "un"; what precedes it keeps no plural mark.
  if (milliers) mots.push(milliers === 1 ? "mille" : `${centaines(milliers, false)} mille`);
  if (n) mots.push(centaines(n, true));
  return mots.join(" ");
}

/** Currency names for receipts; any other code is written as it is stored. */
const NOMS_DEVISE: Record<string, [singulier: string, pluriel: string]> = {
  FCFA: ["franc CFA", "francs CFA"],
  XAF: ["franc CFA", "francs CFA"],
  XOF: ["franc CFA", "francs CFA"],
  CDF: ["franc congolais", "francs congolais"],
  EUR: ["euro", "euros"],
  USD: ["dollar américain", "dollars américains"],
};

/** "cent dix mille francs CFA"; "un million de francs CFA" (a round million or billion takes "de"). */
export function montantEnLettres(montant: number, devise: string): string {
  const n = Math.floor(Math.abs(Number(montant) || 0));
  const code = (devise || "FCFA").trim();
  const [un, plusieurs] = NOMS_DEVISE[code.toUpperCase()] ?? [code, code];
  const mots = nombreEnLettres(n);
  const de = n >= 1e6 && n % 1e6 === 0 ? "de " : "";
  return `${mots} ${de}${n > 1 ? plusieurs : un}`;
}
