import { defineConfig } from "vitest/config";

// The installers' tests (scripts/test-paquets.sh sets them up): the installed programs opened by Debian's
// Chromium, driven by playwright-core.
export default defineConfig({
  test: {
    root: ".",
    include: ["tests/paquets/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 300_000,
    hookTimeout: 300_000,
  },
});
