// Screen keys of the application. The registry of screens draws its menus and routes from them.
/** Screen keys of the screen map. */
export type CleEcran =
  | "accueil"
  | "module"
  | "parametres"
  | "equipe"
  | "journal"
  | "formation"
  | "aide"
  | "apropos"
  | "rentabilite";
