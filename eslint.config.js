import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import { readdirSync } from "node:fs";
import { URL } from "node:url";

// Imports run one way: core <- plateforme <- comptes <- depot, core <- ui, then the features, then the
// application that assembles them. A feature reaches another feature through its index only. Tests may
// assemble across folders (a screen test renders the whole application).
const FONDATIONS = {
  core: [],
  plateforme: ["core"],
  comptes: ["core", "plateforme"],
  depot: ["core", "plateforme", "comptes"],
  ui: ["core"],
};
// Every other folder of app/ is a feature: a new feature folder is held by these rules without being listed.
const FONCTIONNALITES = readdirSync(new URL("./app/", import.meta.url), { withFileTypes: true })
  .filter((e) => e.isDirectory() && !(e.name in FONDATIONS) && e.name !== "application")
  .map((e) => e.name)
  .sort();

function interdire(regex, message) {
  return { "no-restricted-imports": ["error", { patterns: [{ regex, message }] }] };
}

const sensUnique = [
  ...Object.entries(FONDATIONS).map(([dossier, permis]) => ({
    files: [`app/${dossier}/**/*.{ts,tsx}`],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: interdire(
      `^\\.\\./(?!(${[...permis, "\\.\\./assets"].join("|")})(/|$))`,
      `app/${dossier} imports only from ${permis.length ? permis.join(", ") : "itself"}.`,
    ),
  })),
  {
    files: FONCTIONNALITES.map((f) => `app/${f}/**/*.{ts,tsx}`),
    ignores: ["**/*.test.{ts,tsx}"],
    rules: interdire(
      `^\\.\\./(application(/|$)|(${FONCTIONNALITES.join("|")})/)`,
      "A feature never imports the application, and reaches another feature through its index only.",
    ),
  },
];

export default tseslint.config(
  { ignores: ["dist/**", "build/**", "build-*/**", "node_modules/**", "host/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  ...sensUnique,
  {
    // A collaborator's phone opens the page over plain http on the local network: no secure context there.
    files: ["app/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-properties": [
        "error",
        {
          object: "crypto",
          property: "randomUUID",
          message: "crypto.randomUUID is missing on a phone's http page: use nouvelUuid() from core.",
        },
      ],
    },
  },
);
