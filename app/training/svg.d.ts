// SVG files imported as text by the bundler.
declare module "*.svg?raw" {
  const texte: string;
  export default texte;
}
