import { createHash } from "node:crypto";
import { VerificateurSha256 } from "./sha256Lot";

const sha256Node = (texte: string) => createHash("sha256").update(texte, "utf8").digest("hex");

describe("VerificateurSha256", () => {
  // Lengths around the block and padding boundaries, multi-byte characters, and a text that outgrows
  // the reused buffer.
  const textes = [
    "",
    "abc",
    "a".repeat(55),
    "a".repeat(56),
    "a".repeat(63),
    "a".repeat(64),
    "a".repeat(119),
    "é".repeat(60),
    "Chaîne | accentuée 🏠",
    "x".repeat(5000),
  ];

  it("donne le SHA-256 standard, texte après texte sur les mêmes tampons", () => {
    const v = new VerificateurSha256();
    for (const texte of [...textes, ...[...textes].reverse()]) {
      expect(v.hex(texte)).toBe(sha256Node(texte));
      expect(v.egal(texte, sha256Node(texte))).toBe(true);
    }
  });

  it.each([
    ["un autre condensat", sha256Node("abd")],
    ["des majuscules", sha256Node("abc").toUpperCase()],
    ["un texte tronqué", sha256Node("abc").slice(0, 63)],
    ["un nombre", 42],
    ["rien", undefined],
  ])("refuse %s", (_cas, attendu) => {
    expect(new VerificateurSha256().egal("abc", attendu)).toBe(false);
  });
});
