import { nouvelUuid } from "./uuid";

describe("nouvelUuid", () => {
  it("donne des UUID version 4 canoniques, sans répétition sur 100 000 tirages", () => {
    const forme = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    const vus = new Set<string>();
    for (let i = 0; i < 100_000; i++) {
      const u = nouvelUuid();
      if (!forme.test(u)) throw new Error(`UUID mal formé : ${u}`);
      vus.add(u);
    }
    expect(vus.size).toBe(100_000);
  });

  it("place version et variante quels que soient les octets tirés", () => {
    // Extreme and mixed random bytes: the fixed bits must come out right from each.
    const cas: [number, string][] = [
      [0x00, "00000000-0000-4000-8000-000000000000"],
      [0xff, "ffffffff-ffff-4fff-bfff-ffffffffffff"],
      [0x5a, "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a"],
    ];
    for (const [octet, attendu] of cas) {
      const espion = vi.spyOn(crypto, "getRandomValues").mockImplementation((t: ArrayBufferView) => {
        new Uint8Array(t.buffer).fill(octet);
        return t;
      });
      // Bytes are drawn for 256 ids at a time: by the 257th id, they come from a draw made here.
      let dernier = "";
      for (let i = 0; i < 257; i++) dernier = nouvelUuid();
      expect(espion).toHaveBeenCalled();
      expect(dernier).toBe(attendu);
      espion.mockRestore();
    }
  });
});
