// HTML rendering of a document request: what gets printed outside the mobile shell. Every text coming
// from records or the profile is escaped, so a value such as "<b>" prints literally.
import { imageUtilisable, libelleFormat, COULEURS as C } from "./miseEnPagePdf";
import { REMPLISSAGE_ECRAN, type MiseEnPageCellule } from "./preferencesTableau";
import { geometrie, type RequeteDocument } from "./requete";

export function echapperHtml(texte: unknown): string {
  return String(texte ?? "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

const VERTICAL: Record<string, string> = { top: "top", middle: "middle", bottom: "bottom" };

function styleCellule(
  mep: MiseEnPageCellule | undefined,
  alignCol: string,
  densite: RequeteDocument["densiteTableau"],
): string {
  const [pv, ph] = REMPLISSAGE_ECRAN[mep?.pad ?? densite ?? "normal"] ?? REMPLISSAGE_ECRAN.normal;
  const h = mep?.h ?? alignCol;
  return `text-align:${h};vertical-align:${VERTICAL[mep?.v ?? "middle"] ?? "middle"};padding:${pv}px ${ph}px`;
}

function avecSauts(texte: string): string {
  return echapperHtml(texte).replace(/\n/g, "<br>");
}

export function documentHtml(req: RequeteDocument): string {
  const orientation = req.orientation === "landscape" ? "landscape" : "portrait";
  const g = geometrie(orientation);
  const s = req.structure;
  const alignCol = (j: number) => req.alignements?.[j] ?? "left";
  const droite = [
    s.mentionsDroite ? avecSauts(s.mentionsDroite) : "",
    req.reference ? `Réf. : ${echapperHtml(req.reference)}` : "",
    `Date : ${echapperHtml(req.dateDocument)}`,
  ]
    .filter(Boolean)
    .join("<br>");
  const logo =
    s.afficherLogo && imageUtilisable(s.logoDataUrl)
      ? `<img class="logo" alt="Logo entreprise" src="${echapperHtml(s.logoDataUrl)}">`
      : "";
  const tete = req.entetes
    .map(
      (t, j) =>
        `<th style="${styleCellule(req.alignementsEntetes?.[j], alignCol(j), req.densiteTableau)}">${echapperHtml(t)}</th>`,
    )
    .join("");
  const corps = req.lignes
    .map(
      (ligne, i) =>
        `<tr>${req.entetes
          .map(
            (_, j) =>
              `<td style="${styleCellule(req.alignementsCellules?.[i]?.[j], alignCol(j), req.densiteTableau)}">${echapperHtml(ligne[j] ?? "")}</td>`,
          )
          .join("")}</tr>`,
    )
    .join("");
  const totaux =
    req.ligneTotaux && req.ligneTotaux.some((t) => String(t ?? "").trim() !== "")
      ? `<tr class="totaux">${req.entetes
          .map(
            (_, j) =>
              `<td style="text-align:${alignCol(j)};vertical-align:middle">${echapperHtml(req.ligneTotaux?.[j] ?? "")}</td>`,
          )
          .join("")}</tr>`
      : "";
  let signature = "";
  if (req.signable) {
    const ville = (s.villeSignature ?? "").trim() || "________";
    const img = (url: string | undefined, classe: string) =>
      imageUtilisable(url) ? `<img class="${classe}" alt="" src="${echapperHtml(url)}">` : "";
    const images =
      (s.apposerSignature ? img(s.signatureDataUrl, "signature") : "") +
      (s.apposerCachet ? img(s.cachetDataUrl, "cachet") : "");
    const nom = [s.signataireTitre, s.signataireNom]
      .map((t) => (t ?? "").trim())
      .filter(Boolean)
      .join(" ");
    signature = `<div class="signature">
<div>Fait à ${echapperHtml(ville)}, le ${echapperHtml(req.dateDocument)}</div>
<div class="fonction">${echapperHtml((s.signataireFonction ?? "").trim() || "Le Responsable")}</div>
${images ? `<div class="images">${images}</div><div class="importee">Signature importée</div>` : `<div class="vide">Signature et cachet</div>`}
${nom ? `<div class="nom">${echapperHtml(nom)}</div>` : ""}
</div>`;
  }
  return `<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>${echapperHtml(req.titre)}</title>
<style>
@page { size: A4 ${orientation}; margin: ${g.margeImpressionMm}mm; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; font-family: Inter, Arial, sans-serif; color: ${C.texte}; background: #FFFFFF; }
.bande { height: 5px; margin-bottom: 10px; background: linear-gradient(to right, ${C.bleu} 0 74%, ${C.or} 74% 100%); }
.entete { display: grid; grid-template-columns: 1fr auto 1fr; gap: 14px; align-items: center; padding-bottom: 8px; border-bottom: 2px solid ${C.bleu}; }
.organisme { font-weight: bold; color: ${C.bleu}; font-size: 15px; }
.logo { max-height: 54px; max-width: 110px; }
.mentions { text-align: right; font-size: 11.5px; color: ${C.mentions}; }
h1 { text-align: center; font-size: 16px; text-transform: uppercase; margin: 14px 0 12px; }
.mention-document { text-align: center; font-style: italic; color: #526072; margin: -6px 0 10px; }
table { width: 100%; border-collapse: collapse; border: 1pt solid ${C.regleExterieure}; font-size: ${orientation === "portrait" ? 12 : 11}px; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th { color: #FFFFFF; background: ${C.bleu}; border: 0.75pt solid #93A8D8; }
td { border: 0.75pt solid ${C.regleInterieure}; }
tbody tr:nth-child(even) td { background: ${C.ligneAlternee}; }
tbody tr.totaux td { background: ${C.totaux}; font-weight: bold; }
.signature { width: 270px; margin: 24px 0 0 auto; text-align: center; font-size: 12px; break-inside: avoid; page-break-inside: avoid; }
.fonction { font-weight: bold; }
.images { display: flex; gap: 8px; justify-content: center; align-items: center; }
.signature img.signature { max-height: 66px; max-width: 130px; }
.signature img.cachet { max-height: 76px; max-width: 76px; }
.importee { font-size: 10px; font-style: italic; color: ${C.attenue2}; }
.vide { font-size: 11px; color: ${C.attenue2}; margin: 26px 0 34px; }
.nom { font-weight: 800; color: ${C.bleu}; }
.pied { margin-top: 20px; border-top: 1px solid #CBD5E1; padding-top: 4px; font-size: 10.5px; color: ${C.attenue}; display: flex; justify-content: space-between; }
</style>
</head>
<body>
<div class="bande"></div>
<div class="entete">
<div class="organisme">${echapperHtml(s.nomOrganisme ?? "")}</div>
<div>${logo}</div>
<div class="mentions">${droite}</div>
</div>
<h1>${echapperHtml(req.titre.toUpperCase())}</h1>
${req.mention ? `<p class="mention-document">${echapperHtml(req.mention)}</p>` : ""}
<table>
<thead><tr>${tete}</tr></thead>
<tbody>${corps}${totaux}</tbody>
</table>
${signature}
<div class="pied"><span></span><span>A4 ${libelleFormat(orientation)} · Page 1 / 1</span></div>
</body>
</html>`;
}
