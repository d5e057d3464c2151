// Settings: one section per file, under the one settings screen.
export { EcranParametres } from "./EcranParametres";
export type { ProprietesEcranParametres } from "./contrats";
