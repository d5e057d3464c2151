// Settings section: the delays of the reminders in stages. The typed days stay here until saved together.
import { useEffect, useId, useState } from "react";
import type { Structure } from "../core";
import { delaisDe, erreurDelais, type DelaisRelances } from "../baux";
import { ChampLibelle } from "../ui";

const CHAMPS: { cle: keyof DelaisRelances; structure: keyof Structure; libelle: string }[] = [
  { cle: "avis", structure: "delaiAvisEcheance", libelle: "Avis d'échéance : jours avant l'échéance" },
  { cle: "relance", structure: "delaiRelance", libelle: "Relance : jours de retard" },
  { cle: "seconde", structure: "delaiSecondeRelance", libelle: "Seconde relance : jours de retard" },
  { cle: "miseEnDemeure", structure: "delaiMiseEnDemeure", libelle: "Mise en demeure : jours de retard" },
  {
    cle: "accorde",
    structure: "delaiAccordeMiseEnDemeure",
    libelle: "Délai accordé par la mise en demeure (jours)",
  },
];

const enTexte = (d: DelaisRelances) =>
  Object.fromEntries(CHAMPS.map((c) => [c.cle, String(d[c.cle])])) as Record<keyof DelaisRelances, string>;

export function SectionRelances({
  structure,
  stocker,
  erreur,
}: {
  structure: Structure;
  stocker: (changement: Partial<Structure>, texte?: string) => Promise<void>;
  erreur: (texte: string) => void;
}) {
  const id = useId();
  const enregistres = delaisDe(structure);
  const [saisis, setSaisis] = useState(() => enTexte(enregistres));
  const cleEnregistree = JSON.stringify(enregistres);
  // A restored or reloaded profile replaces what is shown.
  useEffect(() => setSaisis(enTexte(JSON.parse(cleEnregistree) as DelaisRelances)), [cleEnregistree]);

  async function enregistrer() {
    const lus = Object.fromEntries(
      CHAMPS.map((c) => [c.cle, /^\s*\d+\s*$/.test(saisis[c.cle]) ? Number(saisis[c.cle]) : NaN]),
    ) as unknown as DelaisRelances;
    const probleme = erreurDelais(lus);
    if (probleme) return erreur(`Délais non enregistrés : ${probleme}`);
    await stocker(
      Object.fromEntries(CHAMPS.map((c) => [c.structure, lus[c.cle]])) as Partial<Structure>,
      "Délais des relances enregistrés.",
    );
  }

  return (
    <section id="parametres-relances" className="carte pile protection-section">
      <h2>Relances des loyers</h2>
      <p className="muet">
        Un avis d'échéance est proposé quelques jours avant chaque échéance, puis une relance, une seconde
        relance et une mise en demeure à mesure que le retard grandit. Elles apparaissent dans « Relances du
        jour » sur le tableau de bord.
      </p>
      <div className="grille-champs">
        {CHAMPS.map((c) => (
          <ChampLibelle key={c.cle} id={`${id}-${c.cle}`} libelle={c.libelle}>
            <input
              id={`${id}-${c.cle}`}
              className="champ"
              inputMode="numeric"
              value={saisis[c.cle]}
              onChange={(e) => setSaisis((s) => ({ ...s, [c.cle]: e.target.value }))}
            />
          </ChampLibelle>
        ))}
      </div>
      <div>
        <button type="button" className="btn btn-primaire" onClick={() => void enregistrer()}>
          Enregistrer les délais
        </button>
      </div>
    </section>
  );
}
