// The publisher's logo, signature and stamp, drawn as SVG under assets/medias/editeur/. The same text
// feeds the screens (as a data URL) and the PDF titles (as vector drawings).
import cachet from "../../assets/medias/editeur/cachet-editeur.svg?raw";
import logo from "../../assets/medias/editeur/logo-editeur.svg?raw";
import signature from "../../assets/medias/editeur/signature-editeur.svg?raw";

export interface ImageEditeur {
  svg: string;
  url: string;
}

const image = (svg: string): ImageEditeur => ({
  svg,
  url: `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`,
});

export const IMAGES_EDITEUR = {
  logo: image(logo),
  signature: image(signature),
  cachet: image(cachet),
};
