import { ORIENTATIONS_RECOMMANDEES, type Orientation, type TypeDocument } from "../documents";

/** Full orientation selector of the settings: the two buttons and the kind's recommendation. */
export function SelecteurOrientation({
  type,
  orientation,
  onChange,
}: {
  type: TypeDocument;
  orientation: Orientation;
  onChange: (orientation: Orientation) => void;
}) {
  const recommandee = ORIENTATIONS_RECOMMANDEES[type] === "landscape" ? "Paysage" : "Portrait";
  return (
    <div role="group" aria-label="Orientation du document A4 (impression et PDF)" className="rangee">
      <span>Orientation :</span>
      {(["portrait", "landscape"] as const).map((o) => (
        <button
          key={o}
          type="button"
          className={orientation === o ? "btn btn-primaire" : "btn btn-secondaire"}
          aria-pressed={orientation === o}
          onClick={() => onChange(o)}
        >
          {o === "portrait" ? "Portrait" : "Paysage"}
        </button>
      ))}
      <span className="muet">{`(Recommandé : ${recommandee})`}</span>
    </div>
  );
}
