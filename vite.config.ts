import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { cpSync, existsSync } from "node:fs";
import { resolve } from "node:path";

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

// The page is served by the host from a fixed custom-scheme origin and by the LAN server from "/",
// so every asset URL is absolute from the root.
export default defineConfig({
  root: "assets",
  base: "/",
  publicDir: false,
  plugins: [react(), copierMedias()],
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
