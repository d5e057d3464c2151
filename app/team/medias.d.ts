// The list of icons and logos, made by the bundler from assets/ (see vite.config.ts).
declare module "virtual:vantro-medias" {
  const urls: string[];
  export default urls;
}
