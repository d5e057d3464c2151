import { defineConfig } from "vitest/config";

// Browser end-to-end tests: Debian's Chromium driven by playwright-core against the built dist/.
export default defineConfig({
  test: {
    root: ".",
    include: ["tests/e2e/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
