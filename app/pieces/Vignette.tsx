// A thumbnail of an image attachment, read from the store when it is drawn; a document icon otherwise.
import { useEffect, useState } from "react";
import { Icone } from "../ui";
import { estImage } from "./controle";
import type { SourcePieces } from "./source";
import type { PieceJointe } from "./stockage";

/** An object address for bytes, freed when the component goes. */
export function useAdresseObjet(octets: Uint8Array | undefined, type: string): string | undefined {
  const [adresse, setAdresse] = useState<string>();
  useEffect(() => {
    if (!octets || typeof URL.createObjectURL !== "function") return;
    const url = URL.createObjectURL(new Blob([octets.slice().buffer as ArrayBuffer], { type }));
    setAdresse(url);
    return () => {
      URL.revokeObjectURL(url);
      setAdresse(undefined);
    };
  }, [octets, type]);
  return adresse;
}

export function Vignette({ piece, source }: { piece: PieceJointe; source: SourcePieces }) {
  const image = estImage(piece.type) && source.vignettes;
  const [octets, setOctets] = useState<Uint8Array>();
  useEffect(() => {
    if (!image) return;
    let actif = true;
    source.lire(piece).then(
      (o) => actif && setOctets(o),
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, [image, piece, source]);
  const adresse = useAdresseObjet(octets, piece.type);
  if (image && adresse) return <img className="piece-vignette" src={adresse} alt="" />;
  return (
    <span className="piece-vignette piece-icone" aria-hidden="true">
      <Icone nom="document" />
      <span className="petit">{piece.type === "application/pdf" ? "PDF" : "Image"}</span>
    </span>
  );
}
