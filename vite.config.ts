import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { cpSync, existsSync, readdirSync } from "node:fs";
import { relative, resolve } from "node:path";

// Icons and logos are fetched by URL ("/icones/x.svg", "/medias/logos/…"): copy them as they are.
function copierMedias(): Plugin {
  let sortie = resolve(__dirname, "dist");
  return {
    name: "vantro-copier-medias",
    apply: (_config, env) => env.command === "build" && !process.env.VITEST,
    configResolved(config) {
      sortie = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      for (const dossier of ["icones", "medias"]) {
        const source = resolve(__dirname, "assets", dossier);
        if (existsSync(source)) cpSync(source, resolve(sortie, dossier), { recursive: true });
      }
    },
  };
}

// "virtual:vantro-medias": the URL of every icon and logo copied above, which a collaborator's page
// loads once signed in so that its screens still draw them with the network gone.
function listeMedias(): Plugin {
  const ID = "virtual:vantro-medias";
  return {
    name: "vantro-liste-medias",
    resolveId: (id) => (id === ID ? `\0${ID}` : undefined),
    load(id) {
      if (id !== `\0${ID}`) return undefined;
      const racine = resolve(__dirname, "assets");
      const urls = ["icones", "medias/logos"]
        .map((d) => resolve(racine, d))
        .filter((d) => existsSync(d))
        .flatMap((d) => readdirSync(d, { recursive: true, encoding: "utf8" }).map((f) => resolve(d, f)))
        .filter((f) => /\.(svg|png|jpe?g|webp)$/i.test(f))
        .map((f) => `/${relative(racine, f).split("\\").join("/")}`)
        .sort();
      return `export default ${JSON.stringify(urls)};`;
    },
  };
}

// The page is served by the host from a fixed custom-scheme origin and by the LAN server from "/",
// so every asset URL is absolute from the root.
export default defineConfig({
  root: "assets",
  base: "/",
  publicDir: false,
  plugins: [react(), copierMedias(), listeMedias()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4000,
  },
  test: {
    root: ".",
    include: ["app/**/*.test.{ts,tsx}"],
    environment: "node",
    globals: true,
    setupFiles: ["app/test-setup.ts"],
    testTimeout: 60_000,
  },
});
