import { createRoot } from "react-dom/client";
import "./shell/style.css";
import { Application } from "./shell/Application";

const racine = document.getElementById("racine");
if (racine) createRoot(racine).render(<Application />);
