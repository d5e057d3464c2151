// Reading values whose type is not known (stored records, the LAN server's answers, files): the small
// helpers that every door needs, written once.

/** A record value as trimmed text; nothing (undefined, null) reads as "". */
export function texte(v: unknown): string {
  return v === undefined || v === null ? "" : String(v).trim();
}

/** The value when it is a string, else the default ("" unless given): for values that cross a door. */
export function chaine(v: unknown, defaut = ""): string {
  return typeof v === "string" ? v : defaut;
}

/** A plain object: not null, not an array. */
export function estObjet(v: unknown): v is Record<string, unknown> {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}
