import { createRoot } from "react-dom/client";
import "./ui/style.css";
import { Application } from "./application/Application";
import { installerFonctionnalites } from "./application/fonctionnalites";
import { lireTheme } from "./ui/theme";
import { installerPontNavigateur } from "./plateforme/pontNavigateur";

// In the browser window the host's bridge is ours to install, before anything asks whether a host is there.
installerPontNavigateur();

// The device's theme before the first paint, so a dark page never flashes light while loading.
document.documentElement.setAttribute("data-theme", lireTheme(null));

// Features beyond the five modules plug into the generic screens before the first one draws.
installerFonctionnalites();

const racine = document.getElementById("racine");
if (racine) createRoot(racine).render(<Application />);
