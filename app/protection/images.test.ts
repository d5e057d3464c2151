import { typeImage } from "./images";

const octets = (...o: (number | string)[]) =>
  Uint8Array.from(o.flatMap((x) => (typeof x === "string" ? [...x].map((c) => c.charCodeAt(0)) : [x])));

describe("typeImage", () => {
  it.each([
    ["PNG", octets(0x89, "PNG", 0x0d, 0x0a, 0x1a, 0x0a, 0), "image/png"],
    ["JPEG", octets(0xff, 0xd8, 0xff, 0xe0), "image/jpeg"],
    ["WebP", octets("RIFF", 0, 0, 0, 0, "WEBP"), "image/webp"],
    ["a WAV file (RIFF but not WebP)", octets("RIFF", 0, 0, 0, 0, "WAVE"), null],
    ["SVG text", octets("<svg xmlns="), null],
    ["a truncated PNG signature", octets(0x89, "PN"), null],
    ["nothing", octets(), null],
  ])("%s", (_cas, contenu, attendu) => {
    expect(typeImage(contenu)).toBe(attendu);
  });
});
