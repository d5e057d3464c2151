// The symbols are read back by an independent decoder (Debian's zbarimg) after rasterising (rsvg-convert).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { FORMAT_L_MASQUE_0, qrCodeSvg, resteReedSolomon, symboleQr } from "./qr";

const dossier = mkdtempSync(join(tmpdir(), "vantro-qr-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

function svgDe(dataUrl: string): string {
  const prefixe = "data:image/svg+xml;charset=utf-8,";
  expect(dataUrl.startsWith(prefixe)).toBe(true);
  return decodeURIComponent(dataUrl.slice(prefixe.length));
}

/** The bytes that zbarimg reads from the rasterised symbol. */
function lire(texte: string): Buffer {
  const svg = join(dossier, "s.svg");
  const png = join(dossier, "s.png");
  writeFileSync(svg, svgDe(qrCodeSvg(texte, 200)));
  execFileSync("rsvg-convert", ["-w", "400", "-h", "400", "-o", png, svg], { stdio: "ignore" });
  // -Sbinary: the bytes as encoded, without the decoder's guess at a character set.
  return execFileSync("zbarimg", ["--quiet", "--raw", "-Sbinary", png], {
    stdio: ["ignore", "pipe", "ignore"],
  });
}

/** Dark modules read from the SVG's path, as the image shows them. */
function modulesSvg(dataUrl: string): { n: number; sombre: (l: number, c: number) => boolean } {
  const svg = svgDe(dataUrl);
  const w = Number(/viewBox="0 0 (\d+) \1"/.exec(svg)?.[1]);
  const cases = new Set<string>();
  for (const m of svg.matchAll(/M(\d+),(\d+)h1v1h-1z/g)) cases.add(`${Number(m[2]) - 4},${Number(m[1]) - 4}`);
  return { n: w - 8, sombre: (l, c) => cases.has(`${l},${c}`) };
}

const octets = (n: number, lettre = "a") => lettre.repeat(n);

describe("qrCodeSvg", () => {
  it.each([
    [0, 1],
    [17, 1],
    [18, 2],
    [32, 2],
    [33, 3],
    [53, 3],
    [78, 4],
    [106, 5],
    [134, 6],
    [154, 7],
    [155, 8],
    [192, 8],
  ])("%i bytes give version %i and read back exactly", (n, version) => {
    const texte = Array.from({ length: n }, (_, i) => "abcXYZ0189-/:?=&"[i % 16]).join("");
    const s = symboleQr(texte);
    expect(s.version).toBe(version);
    expect(s.taille).toBe(17 + 4 * version);
    expect(svgDe(qrCodeSvg(texte))).toContain(`viewBox="0 0 ${s.taille + 8} ${s.taille + 8}"`);
    expect(lire(texte).toString("utf8")).toBe(texte);
  });

  it("keeps the first 192 bytes of a longer text, in version 8", () => {
    const texte = Array.from({ length: 200 }, (_, i) => String.fromCharCode(65 + (i % 26))).join("");
    expect(symboleQr(texte)).toMatchObject({ version: 8, octetsCodes: 192 });
    expect(lire(texte).toString("utf8")).toBe(texte.slice(0, 192));
  });

  it("sizes a text by its UTF-8 bytes and carries them unchanged", () => {
    const texte = "Équipe à Brazzaville — réunion"; // 30 characters, 36 bytes
    expect(symboleQr(texte).version).toBe(3);
    expect(lire(texte)).toEqual(Buffer.from(texte, "utf8"));
  });

  it("reads back an invitation link whose code starts with 0", () => {
    const lien = "http://127.0.0.1:47820/rejoindre-equipe?invite=004217";
    expect(lire(lien).toString("utf8")).toBe(lien);
  });

  it("gives a valid symbol for the empty text", () => {
    expect(modulesSvg(qrCodeSvg("")).n).toBe(21);
    expect(lire("")).toEqual(Buffer.alloc(0));
  });

  it.each([1, 2, 5, 7, 8])(
    "version %i: both copies of the format information read as level L, mask 000",
    (v) => {
      const longueurs = [0, 17, 32, 53, 78, 106, 134, 154, 192];
      const { n, sombre } = modulesSvg(qrCodeSvg(octets(longueurs[v])));
      const bit = (l: number, c: number) => (sombre(l, c) ? 1 : 0);
      let premiere = 0;
      let seconde = 0;
      const poser = (cible: "1" | "2", i: number, b: number) => {
        if (cible === "1") premiere |= b << i;
        else seconde |= b << i;
      };
      for (let i = 0; i <= 5; i++) poser("1", i, bit(i, 8));
      poser("1", 6, bit(7, 8));
      poser("1", 7, bit(8, 8));
      poser("1", 8, bit(8, 7));
      for (let i = 9; i <= 14; i++) poser("1", i, bit(8, 14 - i));
      for (let i = 0; i <= 7; i++) poser("2", i, bit(8, n - 1 - i));
      for (let i = 8; i <= 14; i++) poser("2", i, bit(n - 15 + i, 8));
      for (const mot of [premiere, seconde]) {
        const donnees = (mot ^ 0x5412) >>> 10;
        expect({ niveau: donnees >>> 3, masque: donnees & 7 }).toEqual({ niveau: 0b01, masque: 0 });
        expect(mot).toBe(FORMAT_L_MASQUE_0);
      }
    },
  );

  it("sets the requested pixel size and the fixed colours", () => {
    const svg = svgDe(qrCodeSvg("x", 200));
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="200" height="200"/);
    expect(svg).toContain('fill="#FFFFFF"');
    expect(svg).toContain('fill="#111318"');
    expect(qrCodeSvg("x")).toContain(encodeURIComponent('width="220"'));
  });
});

describe("resteReedSolomon", () => {
  it("matches the worked example of the standard (version 1-M, '01234567')", () => {
    const donnees = Uint8Array.from([
      0x10, 0x20, 0x0c, 0x56, 0x61, 0x80, 0xec, 0x11, 0xec, 0x11, 0xec, 0x11, 0xec, 0x11, 0xec, 0x11,
    ]);
    expect([...resteReedSolomon(donnees, 10)]).toEqual([
      0xa5, 0x24, 0xd4, 0xc1, 0xed, 0x36, 0xc7, 0x87, 0x2c, 0x55,
    ]);
  });
});
