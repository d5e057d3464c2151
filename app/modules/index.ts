// Module screens: the generic list, record form and record sheet, with the label and layout rules.
export { EcranModule, type ProprietesModule } from "./EcranModule";
export { ChampDate } from "./ChampDate";
export { presenterChamp, type PresentationChamp } from "./libelles";
export { disposerChamps, type PlaceChamp } from "./disposition";
export { cleAffichage } from "./formulaire";
export { cheminEnregistrement, type ResultatEnregistrement } from "../depot";
export {
  enregistrerExtensionModule,
  enteteFichePour,
  extensionsDuModule,
  ficheStockee,
  type ActionFiche,
  type ActionListe,
  type ContexteModule,
  type ExtensionModule,
  type IssueAction,
  type RenduPanneau,
  type SectionFiche,
} from "./extensions";
export type { Valeurs } from "./formulaire";
