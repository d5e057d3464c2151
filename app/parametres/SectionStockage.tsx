// Settings section: the space the attachments take on this device, and whether the browser keeps the data.
import { useEffect, useState } from "react";
import {
  demanderConservation,
  espacePieces,
  texteTaille,
  type EspacePieces,
  type EtatConservation,
} from "../pieces";

const TEXTES_CONSERVATION: Record<EtatConservation, string> = {
  accordee: "Le navigateur conserve durablement les données de cet appareil.",
  refusee:
    "Le navigateur n'a pas accordé la conservation durable : il pourrait effacer des données si le disque se remplit. Faites des sauvegardes chiffrées régulières.",
  indisponible: "Ce navigateur ne propose pas de conservation durable des données.",
};

export function SectionStockage() {
  const [espace, setEspace] = useState<EspacePieces | null>(null);
  const [conservation, setConservation] = useState<EtatConservation | null>(null);
  useEffect(() => {
    let actif = true;
    espacePieces().then(
      (e) => actif && setEspace(e),
      () => actif && setEspace({ nombre: 0, octets: 0 }),
    );
    void demanderConservation().then((c) => actif && setConservation(c));
    return () => {
      actif = false;
    };
  }, []);
  return (
    <section id="parametres-stockage" className="carte pile protection-section" aria-label="Stockage">
      <h2>Stockage</h2>
      <p>
        {espace === null
          ? "Calcul de l'espace utilisé…"
          : `Pièces jointes : ${espace.nombre} fichier(s), ${texteTaille(espace.octets)}.`}
      </p>
      {conservation ? <p className="muet">{TEXTES_CONSERVATION[conservation]}</p> : null}
    </section>
  );
}
