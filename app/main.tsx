import { createRoot } from "react-dom/client";
import "./shell/style.css";
import { Application } from "./shell/Application";
import { lireTheme } from "./shell/theme";

// The device's theme before the first paint, so a dark page never flashes light while loading.
document.documentElement.setAttribute("data-theme", lireTheme(null));

const racine = document.getElementById("racine");
if (racine) createRoot(racine).render(<Application />);
