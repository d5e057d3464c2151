// The rented property's name and address beside its code, on a receipt's sheet.
import type { ValeursFiche } from "../core";
import { bienDuCode } from "./biens";

export function SectionBienLoue({ fiche, biens }: { fiche: ValeursFiche; biens?: readonly ValeursFiche[] }) {
  const bien = bienDuCode(fiche.code_bien, biens);
  if (!bien) return null;
  return (
    <dl className="fiche-grille bien-loue">
      <div className="fiche-item">
        <dt className="muet">Bien loué</dt>
        <dd>
          <strong>{`${String(fiche.code_bien)} — ${String(bien.designation_bien ?? "")}`}</strong>
        </dd>
      </div>
      <div className="fiche-item">
        <dt className="muet">Adresse du bien</dt>
        <dd>
          <strong>{String(bien.adresse_quartier ?? "") || "—"}</strong>
        </dd>
      </div>
    </dl>
  );
}
