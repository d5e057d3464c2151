// A4 preview dialog: the document drawn as A4 sheets, with zoom, paging, orientation switch and the
// print, save, share and open-externally actions. Texts are rendered by React, hence always escaped.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { dateDuJour } from "../core";
import {
  FEUILLE,
  facteurAjuste,
  facteurLargeur,
  facteurPage,
  pagesApercu,
  zoomPas,
  type ModeZoom,
} from "./apercu";
import { imageUtilisable } from "./miseEnPagePdf";
import { libelleOrientation } from "./orientation";
import { partagerFichier, peutRendrePagesPdf, rendrePagesPdf, type Orientation } from "./partage";
import type { PageRendue } from "../plateforme/hote";
import { REMPLISSAGE_ECRAN, type MiseEnPageCellule } from "./preferencesTableau";
import type { RequeteDocument } from "./requete";
import { BoutonsOrientation } from "./SelecteurOrientation";
import { useFermetureEchap } from "../ui";
import "./documents.css";

export interface ProprietesApercuA4 extends Omit<
  RequeteDocument,
  "signable" | "dateDocument" | "largeursColonnes"
> {
  dateDocument?: string;
  signable?: boolean;
  typeDocument: "fiche" | "liste" | "vierge";
  genererPdfBase64?: () => Promise<string>;
  nomFichierPdf?: string;
  onChangerOrientation?: (o: Orientation) => void;
  onImprimer?: () => Promise<unknown> | void;
  onTelechargerPdf?: () => Promise<unknown> | void;
  onOuvrirExterne?: () => Promise<unknown> | void;
  onPartager?: () => Promise<unknown> | void;
  onFermer?: () => void;
  statutOperation?: string;
}

const court = (o: Orientation) => (o === "landscape" ? "Paysage" : "Portrait");

function styleCellule(
  mep: MiseEnPageCellule | undefined,
  alignCol: string | undefined,
  densite: RequeteDocument["densiteTableau"],
): CSSProperties {
  const [pv, ph] = REMPLISSAGE_ECRAN[mep?.pad ?? densite ?? "normal"] ?? REMPLISSAGE_ECRAN.normal;
  return {
    textAlign: (mep?.h ?? alignCol ?? "left") as CSSProperties["textAlign"],
    verticalAlign: mep?.v ?? "middle",
    padding: `${pv}px ${ph}px`,
  };
}

export function ApercuA4(p: ProprietesApercuA4) {
  const orientation: Orientation = p.orientation === "landscape" ? "landscape" : "portrait";
  const feuille = FEUILLE[orientation];
  const [mode, setMode] = useState<ModeZoom>("largeur");
  const [facteur, setFacteur] = useState(1);
  const [page, setPage] = useState(0);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [statutLocal, setStatutLocal] = useState("");
  const [rendues, setRendues] = useState<PageRendue[]>([]);
  const [renduEnCours, setRenduEnCours] = useState(false);
  const pdfGarde = useRef<string | undefined>(undefined);
  const scene = useRef<HTMLDivElement>(null);
  const contenuFeuille = useRef<HTMLDivElement>(null);
  const dialogue = useRef<HTMLDivElement>(null);
  useFermetureEchap(p.onFermer);

  const pagesHtml = pagesApercu(p.lignes, orientation);
  const total = rendues.length || pagesHtml.length;
  const pageCourante = Math.min(page, total - 1);

  // Opening, another orientation or another title: back to page 1, fitted to the width.
  useEffect(() => {
    setPage(0);
    setMode("largeur");
  }, [orientation, p.titre]);

  const generer = p.genererPdfBase64;
  const nbLignes = p.lignes.length;
  useEffect(() => {
    setRendues([]);
    pdfGarde.current = undefined;
    if (!generer || !peutRendrePagesPdf()) return;
    let annule = false;
    setRenduEnCours(true);
    (async () => {
      try {
        const base64 = await generer();
        if (annule) return;
        pdfGarde.current = base64;
        const r = await rendrePagesPdf(base64, orientation === "portrait" ? 1200 : 1400);
        if (!annule && r.ok) setRendues(r.pages);
      } catch {
        // the HTML sheet stays in place
      } finally {
        if (!annule) setRenduEnCours(false);
      }
    })();
    return () => {
      annule = true;
    };
  }, [generer, orientation, p.titre, nbLignes]);

  const ajuster = useCallback(() => {
    const el = scene.current;
    if (!el || mode === "manuel") return;
    const rendue = rendues[pageCourante];
    const hauteurFeuille = rendue
      ? (feuille.largeur * rendue.heightPx) / Math.max(1, rendue.widthPx)
      : Math.max(feuille.hauteur, contenuFeuille.current?.scrollHeight ?? 0);
    const calcule =
      mode === "largeur"
        ? facteurLargeur(el.clientWidth, feuille.largeur)
        : facteurPage(el.clientWidth, el.clientHeight, feuille.largeur, hauteurFeuille);
    setFacteur((actuel) => facteurAjuste(actuel, calcule));
  }, [mode, feuille, rendues, pageCourante]);

  useLayoutEffect(() => {
    ajuster();
  }, [ajuster, pleinEcran]);

  useEffect(() => {
    window.addEventListener("resize", ajuster);
    const el = scene.current;
    const obs = typeof ResizeObserver !== "undefined" && el ? new ResizeObserver(() => ajuster()) : undefined;
    if (obs && el) obs.observe(el);
    return () => {
      window.removeEventListener("resize", ajuster);
      obs?.disconnect();
    };
  }, [ajuster]);

  // Focus moves into the viewer, and back to the button that opened it once the viewer closes.
  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    dialogue.current?.focus();
    return () => {
      if (precedent && precedent !== document.body && document.contains(precedent)) precedent.focus();
    };
  }, []);

  async function pendant(texte: string, action: () => Promise<unknown> | void) {
    setStatutLocal(texte);
    try {
      await action();
    } finally {
      setStatutLocal("");
    }
  }

  async function partager() {
    if (p.onPartager) return void (await p.onPartager());
    setStatutLocal("Préparation du partage PDF…");
    try {
      const base64 = pdfGarde.current ?? (await p.genererPdfBase64!());
      const r = await partagerFichier(
        p.nomFichierPdf || `document-vantro-${orientation}.pdf`,
        "application/pdf",
        base64,
        p.titre,
      );
      setStatutLocal(r.message || (r.ok ? "" : "Partage PDF impossible."));
    } catch {
      setStatutLocal("Partage PDF impossible.");
    }
  }

  const statut =
    statutLocal || p.statutOperation || (renduEnCours ? "Rendu interne du PDF officiel en cours…" : "");
  const echelle = { width: Math.ceil(feuille.largeur * facteur), height: undefined as number | undefined };
  const nomTitre = `Visualiseur PDF A4 : ${p.titre}`;

  return (
    <div className="apercu-fond" role="presentation">
      <div
        ref={dialogue}
        className={`apercu-a4${pleinEcran ? " apercu-a4--plein" : ""}`}
        role="dialog"
        aria-modal="true"
        aria-label={nomTitre}
        tabIndex={-1}
      >
        <div className="apercu-haut">
          <button
            type="button"
            className="btn btn-discret"
            aria-label="Retour à l'écran précédent"
            onClick={p.onFermer}
          >
            Retour
          </button>
          <div className="apercu-titre">{p.titre}</div>
          <button
            type="button"
            className="btn btn-discret"
            aria-label="Fermer le visualiseur documentaire"
            onClick={p.onFermer}
          >
            Fermer
          </button>
        </div>
        <div className="apercu-outils">
          <div role="group" aria-label="Orientation A4" className="apercu-groupe">
            <BoutonsOrientation orientation={orientation} onChange={(o) => p.onChangerOrientation?.(o)} />
          </div>
          <div role="group" aria-label="Zoom" className="apercu-groupe">
            <button
              type="button"
              className="btn btn-secondaire"
              aria-label="Zoom arrière"
              onClick={() => {
                setMode("manuel");
                setFacteur((f) => zoomPas(f, -1));
              }}
            >
              −
            </button>
            <span className="apercu-zoom">{Math.round(facteur * 100)} %</span>
            <button
              type="button"
              className="btn btn-secondaire"
              aria-label="Zoom avant"
              onClick={() => {
                setMode("manuel");
                setFacteur((f) => zoomPas(f, 1));
              }}
            >
              +
            </button>
            <button
              type="button"
              className={`btn ${mode === "largeur" ? "btn-primaire" : "btn-secondaire"}`}
              title="Ajuster à la largeur"
              onClick={() => setMode("largeur")}
            >
              Largeur
            </button>
            <button
              type="button"
              className={`btn ${mode === "page" ? "btn-primaire" : "btn-secondaire"}`}
              title="Ajuster à la page entière"
              onClick={() => setMode("page")}
            >
              Page
            </button>
            <button type="button" className="btn btn-secondaire" onClick={() => setPleinEcran((v) => !v)}>
              {pleinEcran ? "Réduire" : "Plein écran"}
            </button>
          </div>
          <div role="group" aria-label="Pages" className="apercu-groupe">
            <button
              type="button"
              className="btn btn-secondaire"
              disabled={pageCourante === 0}
              onClick={() => setPage(Math.max(0, pageCourante - 1))}
            >
              Préc.
            </button>
            <span className="apercu-page">
              Page {pageCourante + 1} / {total}
            </span>
            <button
              type="button"
              className="btn btn-secondaire"
              disabled={pageCourante >= total - 1}
              onClick={() => setPage(Math.min(total - 1, pageCourante + 1))}
            >
              Suiv.
            </button>
          </div>
        </div>
        <div className="apercu-scene" ref={scene}>
          <div
            className="apercu-cadre"
            style={{ width: echelle.width, height: Math.ceil(feuille.hauteur * facteur) }}
          >
            <div
              className="apercu-feuille"
              data-orientation={orientation}
              style={{
                width: feuille.largeur,
                minHeight: feuille.hauteur,
                transform: `scale(${facteur})`,
                transformOrigin: "top left",
              }}
            >
              {rendues.length ? (
                <img
                  className="apercu-image"
                  alt={`Page ${pageCourante + 1}`}
                  src={rendues[pageCourante].dataUrl}
                  width={feuille.largeur}
                />
              ) : (
                <div ref={contenuFeuille} className="apercu-contenu">
                  <FeuilleHtml {...p} orientation={orientation} numero={pageCourante} total={total} />
                </div>
              )}
            </div>
          </div>
        </div>
        <div className="apercu-bas">
          <div className="apercu-statut" role="status">
            {statut}
          </div>
          <div className="apercu-actions">
            <button
              type="button"
              className="btn btn-secondaire"
              onClick={() =>
                pendant(`Ouverture de la boîte d'impression A4 ${court(orientation)}…`, () =>
                  p.onImprimer?.(),
                )
              }
            >
              Imprimer
            </button>
            <button
              type="button"
              className="btn btn-primaire"
              onClick={() =>
                pendant(`Enregistrement du PDF A4 ${court(orientation)}…`, () => p.onTelechargerPdf?.())
              }
            >
              Enregistrer PDF
            </button>
            {(p.onPartager || p.genererPdfBase64) && (
              <button type="button" className="btn btn-secondaire" onClick={partager}>
                Partager
              </button>
            )}
            {p.onOuvrirExterne && (
              <button
                type="button"
                className="btn btn-secondaire"
                title="Ouvrir dans une application PDF externe (facultatif)"
                onClick={() => p.onOuvrirExterne?.()}
              >
                Externe
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}

function FeuilleHtml(p: ProprietesApercuA4 & { orientation: Orientation; numero: number; total: number }) {
  const s = p.structure;
  const pages = pagesApercu(p.lignes, p.orientation);
  const pageHtml = pages[Math.min(p.numero, pages.length - 1)];
  const derniere = p.numero >= pages.length - 1;
  const fiche = p.typeDocument === "fiche";
  const alignCol = (j: number) => p.alignements?.[j];
  const totaux =
    p.ligneTotaux && p.ligneTotaux.some((t) => String(t ?? "").trim() !== "") ? p.ligneTotaux : undefined;
  const ville = (s.villeSignature ?? "").trim() || "________";
  const dateDoc = p.dateDocument || dateDuJour();
  const signature =
    s.apposerSignature && imageUtilisable(s.signatureDataUrl) ? s.signatureDataUrl : undefined;
  const cachet = s.apposerCachet && imageUtilisable(s.cachetDataUrl) ? s.cachetDataUrl : undefined;
  const nom = (s.signataireNom ?? "").trim()
    ? [s.signataireTitre, s.signataireNom]
        .map((t) => (t ?? "").trim())
        .filter(Boolean)
        .join(" ")
    : "";
  const format = p.orientation === "landscape" ? "(297 × 210 mm)" : "(210 × 297 mm)";
  return (
    <>
      <div className="feuille-bande" />
      <div className="feuille-entete">
        <div>
          <div className="feuille-organisme">{s.nomOrganisme}</div>
          {(s.niveaux ?? [])
            .filter((n) => String(n).trim() !== "")
            .map((n, i) => (
              <div key={i} className="feuille-niveau">
                {n}
              </div>
            ))}
        </div>
        <div className="feuille-logo">
          {s.afficherLogo && imageUtilisable(s.logoDataUrl) && (
            <img src={s.logoDataUrl} alt="Logo entreprise" />
          )}
        </div>
        <div className="feuille-mentions">
          {(s.mentionsDroite ?? "")
            .split("\n")
            .filter((l) => l.trim() !== "")
            .map((l, i) => (
              <div key={i}>{l}</div>
            ))}
          {p.reference && <div>Réf. : {p.reference}</div>}
          <div>Date : {dateDoc}</div>
          <div>Format : A4 {court(p.orientation)}</div>
        </div>
      </div>
      <div className="feuille-titre">{p.titre.toUpperCase()}</div>
      {p.mention ? <div className="feuille-mention">{p.mention}</div> : null}
      <div className="feuille-sous-titre">
        Format {libelleOrientation(p.orientation)} {format}
        {p.entetes.length ? ` · ${p.entetes.length} colonnes` : ""}
      </div>
      <table className={`feuille-tableau${fiche ? " feuille-tableau--fiche" : ""}`}>
        <thead>
          <tr>
            {p.entetes.map((t, j) => (
              <th key={j} style={styleCellule(p.alignementsEntetes?.[j], alignCol(j), p.densiteTableau)}>
                {t}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {pageHtml.lignes.map((ligne, i) => {
            const rang = pageHtml.debut + i;
            return (
              <tr key={rang} className={rang % 2 === 1 ? "ligne-paire" : undefined}>
                {p.entetes.map((_, j) => (
                  <td
                    key={j}
                    className={fiche && (j === 0 || j === 2) ? "feuille-rubrique" : undefined}
                    style={styleCellule(p.alignementsCellules?.[rang]?.[j], alignCol(j), p.densiteTableau)}
                  >
                    {ligne[j] ?? ""}
                  </td>
                ))}
              </tr>
            );
          })}
        </tbody>
        {derniere && totaux && (
          <tfoot>
            <tr>
              {p.entetes.map((_, j) => (
                <td key={j} style={{ textAlign: alignCol(j) ?? (j === 0 ? "left" : "right") }}>
                  {totaux[j] ?? ""}
                </td>
              ))}
            </tr>
          </tfoot>
        )}
      </table>
      {derniere && p.signable !== false && p.typeDocument !== "vierge" && (
        <div className="feuille-signature">
          <div className="feuille-fait">
            Fait à {ville}, le {dateDoc}
          </div>
          <div className="feuille-fonction">{(s.signataireFonction ?? "").trim() || "Le Responsable"}</div>
          {signature || cachet ? (
            <>
              <div className="feuille-images">
                {signature && <img className="feuille-img-signature" src={signature} alt="Signature" />}
                {cachet && <img className="feuille-img-cachet" src={cachet} alt="Cachet" />}
              </div>
              <div className="feuille-importee">Signature importée</div>
            </>
          ) : (
            <div className="feuille-a-signer">Signature et cachet</div>
          )}
          {nom && <div className="feuille-nom">{nom}</div>}
        </div>
      )}
      <div className="feuille-pied">
        <span>{s.nomOrganisme}</span>
        <strong>
          A4 {court(p.orientation)} · Page {p.numero + 1} / {p.total}
        </strong>
      </div>
    </>
  );
}
