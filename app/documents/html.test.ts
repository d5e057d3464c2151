import { describe, expect, it } from "vitest";
import { documentHtml, echapperHtml } from "./html";
import type { RequeteDocument } from "./requete";

const base: RequeteDocument = {
  titre: "Quittance loyer",
  reference: 'Q"1',
  dateDocument: "12/12/2026",
  structure: { nomOrganisme: "A & B <SARL>", mentionsDroite: "Congo\nDevise : FCFA", villeSignature: "" },
  entetes: ["Rubrique", "Information enregistrée"],
  lignes: [["Nom locataire", '<b>Jean</b> & "fils"']],
  ligneTotaux: ["TOTAL (1)", "5 FCFA"],
  alignements: ["left", "right"],
  alignementsCellules: [
    [
      { h: "center", v: "top", pad: "compact" },
      { h: "right", v: "middle", pad: "normal" },
    ],
  ],
  densiteTableau: "confort",
  signable: true,
};

describe("rendu HTML d'impression", () => {
  it("échappe chaque texte des fiches et du profil", () => {
    const html = documentHtml(base);
    expect(echapperHtml('<b>"x" & y</b>')).toBe("&lt;b&gt;&quot;x&quot; &amp; y&lt;/b&gt;");
    expect(html).toContain("&lt;b&gt;Jean&lt;/b&gt; &amp; &quot;fils&quot;");
    expect(html).toContain("A &amp; B &lt;SARL&gt;");
    expect(html).toContain("Réf. : Q&quot;1");
    expect(html).not.toContain("<b>Jean");
  });

  it.each([
    ["portrait", "@page { size: A4 portrait; margin: 12mm; }", "A4 Portrait · Page 1 / 1"],
    ["landscape", "@page { size: A4 landscape; margin: 10mm; }", "A4 Paysage · Page 1 / 1"],
  ] as const)("%s : règle de page et pied", (orientation, regle, pied) => {
    const html = documentHtml({ ...base, orientation });
    expect(html).toContain(regle);
    expect(html).toContain(pied);
  });

  it("porte les alignements et marges de chaque cellule, le titre en majuscules et la signature", () => {
    const html = documentHtml(base);
    expect(html).toContain(
      '<td style="text-align:center;vertical-align:top;padding:6px 9px">Nom locataire</td>',
    );
    expect(html).toContain('<th style="text-align:right;vertical-align:middle;padding:14px 16px">');
    expect(html).toContain("<h1>QUITTANCE LOYER</h1>");
    expect(html).toContain("Congo<br>Devise : FCFA<br>Réf. :");
    expect(html).toContain("Fait à ________, le 12/12/2026");
    expect(html).toContain("Le Responsable");
    expect(html).toContain("Signature et cachet");
    expect(html).toContain('<tr class="totaux">');
  });
});
