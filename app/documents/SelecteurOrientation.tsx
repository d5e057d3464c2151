import { ORIENTATIONS_RECOMMANDEES, type TypeDocument } from "./orientation";
import type { Orientation } from "./partage";
import "./documents.css";

const COURT: Record<Orientation, string> = { portrait: "Portrait", landscape: "Paysage" };

/** Portrait / landscape choice for one kind of document; the full form also names the recommendation. */
export function SelecteurOrientation({
  orientation,
  type,
  onChange,
  compact = false,
}: {
  orientation: Orientation;
  type: TypeDocument;
  onChange: (o: Orientation) => void;
  compact?: boolean;
}) {
  return (
    <div
      role="group"
      aria-label="Orientation du document A4 (impression et PDF)"
      className={`selecteur-orientation${compact ? " selecteur-orientation--compact" : ""}`}
    >
      <span>Orientation :</span>
      <BoutonsOrientation orientation={orientation} onChange={onChange} />
      {!compact && <span className="muet">(Recommandé : {COURT[ORIENTATIONS_RECOMMANDEES[type]]})</span>}
    </div>
  );
}

/** The two buttons, the current one highlighted. */
export function BoutonsOrientation({
  orientation,
  onChange,
}: {
  orientation: Orientation;
  onChange: (o: Orientation) => void;
}) {
  return (
    <>
      {(["portrait", "landscape"] as const).map((o) => (
        <button
          key={o}
          type="button"
          className={`btn ${o === orientation ? "btn-primaire" : "btn-secondaire"}`}
          aria-pressed={o === orientation}
          onClick={() => onChange(o)}
        >
          {COURT[o]}
        </button>
      ))}
    </>
  );
}
