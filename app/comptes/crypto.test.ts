import { pbkdf2Sync } from "node:crypto";
import { empreinteSecret, filtrerPin, selAleatoire } from "./crypto";

describe("selAleatoire", () => {
  it("gives lower-case hexadecimal, two digits per byte, fresh each time", () => {
    const a = selAleatoire();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(selAleatoire(4)).toMatch(/^[0-9a-f]{8}$/);
    expect(selAleatoire()).not.toBe(a);
  });
});

describe("empreinteSecret", () => {
  it("matches an independent PBKDF2-HMAC-SHA-256 with 600 000 iterations", async () => {
    const sel = "00ff10a0b1c2d3e4f5061728394a5b6c";
    const attendu = pbkdf2Sync("123456", Buffer.from(sel, "hex"), 600_000, 32, "sha256").toString("hex");
    expect(await empreinteSecret("123456", sel)).toBe(attendu);
  });

  it("honours another iteration count and UTF-8 secrets", async () => {
    const sel = "0102030405060708090a0b0c0d0e0f10";
    const attendu = pbkdf2Sync("mot de passe é€", Buffer.from(sel, "hex"), 1000, 32, "sha256").toString(
      "hex",
    );
    expect(await empreinteSecret("mot de passe é€", sel, 1000)).toBe(attendu);
  });
});

describe("filtrerPin", () => {
  it.each([
    ["12a3b4", "1234"],
    ["1234567", "123456"],
    ["abc", ""],
    [" 98-76 54 ", "987654"],
  ])("%j → %j", (saisie, attendu) => {
    expect(filtrerPin(saisie)).toBe(attendu);
  });
});
