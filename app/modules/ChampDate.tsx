// Date field: masked typing, checks while typing and on leaving, and a calendar popover.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import {
  dateDuJour,
  dateIsoVersAffichage,
  masquerDate,
  NOMS_MOIS,
  validerDate,
  validerDateSaisie,
} from "../core";
import { EVENEMENT_RETOUR_CALENDRIER } from "../ui/contrats";
import { Icone } from "../ui";

export const MOIS = NOMS_MOIS;
export const JOURS_SEMAINE = ["Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"];
export const ANNEE_MIN = 1920;
export const ANNEE_MAX = 2050;
const ANNEES = Array.from({ length: ANNEE_MAX - ANNEE_MIN + 1 }, (_, i) => ANNEE_MIN + i);
const DELAI_DOUBLE_TAPE_MS = 320;

/** The date part under the caret: day, month or year. */
export function partieSousCurseur(position: number): [number, number] {
  if (position <= 2) return [0, 2];
  if (position <= 5) return [3, 5];
  return [6, 10];
}

/** Empty cells before the 1st (weeks start on Monday), then the number of days of the month. */
export function grilleDuMois(annee: number, mois: number): { vides: number; jours: number } {
  return {
    vides: (new Date(annee, mois, 1).getDay() + 6) % 7,
    jours: new Date(annee, mois + 1, 0).getDate(),
  };
}

const deux = (n: number) => String(n).padStart(2, "0");
const largeurCalendrier = () =>
  Math.min(304, (typeof window !== "undefined" ? window.innerWidth : 1024) - 32);

export interface ProprietesChampDate {
  id: string;
  /** Short label, without the required mark. */
  libelle: string;
  valeur: string;
  obligatoire?: boolean;
  /** The form's own message from its last save check. */
  erreur?: string;
  onChange: (valeur: string) => void;
  infobulle?: string;
  aide?: string;
  className?: string;
  style?: CSSProperties;
  donnees?: Record<string, string>;
}

export function ChampDate({
  id,
  libelle,
  valeur,
  obligatoire,
  erreur,
  onChange,
  infobulle,
  aide,
  className,
  style,
  donnees,
}: ProprietesChampDate) {
  const [erreurLocale, setErreurLocale] = useState<string | null>(null);
  const [ouvert, setOuvert] = useState(false);
  const [vue, setVue] = useState(() => ({ annee: new Date().getFullYear(), mois: new Date().getMonth() }));
  const conteneur = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const derniereTape = useRef(0);
  const ligne = useRef<HTMLDivElement>(null);
  const [decalage, setDecalage] = useState(0);

  const valide = validerDate(valeur ?? "");
  const message = erreurLocale ?? erreur ?? "";

  useEffect(() => {
    if (!ouvert) return;
    document.body.dataset.calendrierOuvert = "1";
    const fermer = () => setOuvert(false);
    const surTouche = (e: KeyboardEvent) => {
      if (e.key === "Escape") fermer();
    };
    const surPression = (e: MouseEvent) => {
      if (conteneur.current && !conteneur.current.contains(e.target as Node)) fermer();
    };
    window.addEventListener(EVENEMENT_RETOUR_CALENDRIER, fermer);
    document.addEventListener("keydown", surTouche);
    document.addEventListener("mousedown", surPression);
    return () => {
      delete document.body.dataset.calendrierOuvert;
      window.removeEventListener(EVENEMENT_RETOUR_CALENDRIER, fermer);
      document.removeEventListener("keydown", surTouche);
      document.removeEventListener("mousedown", surPression);
    };
  }, [ouvert]);

  function changer(texte: string) {
    const masque = masquerDate(texte);
    onChange(masque);
    const r = validerDateSaisie(masque, Boolean(obligatoire));
    setErreurLocale(r.valide ? null : r.erreur);
  }

  function quitter() {
    const texte = (valeur ?? "").trim();
    if (!texte) {
      setErreurLocale(obligatoire ? "La date est obligatoire (format JJ/MM/AAAA)." : null);
      return;
    }
    const r = validerDate(texte);
    setErreurLocale(r.valide ? null : r.erreur);
  }

  function choisir(texte: string) {
    const r = validerDate(texte);
    setErreurLocale(r.valide ? null : r.erreur);
    onChange(texte);
    if (r.valide && systeme.current) systeme.current.value = r.iso;
    setOuvert(false);
  }

  function basculer() {
    if (ouvert) {
      setOuvert(false);
      return;
    }
    if (valide.valide) {
      const [a, m] = valide.iso.split("-").map(Number);
      setVue({ annee: a, mois: m - 1 });
      if (systeme.current) systeme.current.value = valide.iso;
    } else {
      setVue({ annee: new Date().getFullYear(), mois: new Date().getMonth() });
    }
    // Aligned on the field's left edge, but moved back inside the window when that edge is too far right.
    const gauche = ligne.current?.getBoundingClientRect().left ?? 0;
    setDecalage(Math.min(0, window.innerWidth - 16 - largeurCalendrier() - gauche));
    setOuvert(true);
  }

  // Applied after the platform's own handling of the tap, which would otherwise move the selection.
  function selectionnerPartie() {
    const el = saisie.current;
    if (!el) return;
    setTimeout(() => {
      const [debut, fin] = partieSousCurseur(el.selectionStart ?? 0);
      el.setSelectionRange(debut, fin);
    }, 0);
  }

  function ouvrirSysteme() {
    const el = systeme.current;
    if (!el) return;
    try {
      if (typeof el.showPicker === "function") {
        el.showPicker();
        return;
      }
    } catch {
      /* falls through to the simulated click */
    }
    el.click();
  }

  const { vides, jours } = grilleDuMois(vue.annee, vue.mois);
  const actif = valide.valide ? valide.iso : "";

  return (
    <div
      ref={conteneur}
      className={["champ-boite champ-date", className ?? ""].join(" ")}
      style={style}
      {...donnees}
    >
      <div className="champ-ligne-libelle">
        <label htmlFor={id} className="libelle" title={infobulle}>
          {obligatoire ? `${libelle} *` : libelle}
        </label>
        {aide ? (
          <span className="point-aide" title={aide} aria-hidden="true">
            ?
          </span>
        ) : null}
      </div>
      <div ref={ligne} className="champ-date-saisie">
        <input
          ref={saisie}
          id={id}
          className="champ"
          type="text"
          inputMode="numeric"
          placeholder="JJ/MM/AAAA"
          maxLength={10}
          autoComplete="off"
          aria-invalid={message ? true : undefined}
          aria-describedby={message ? `${id}-erreur` : undefined}
          value={valeur ?? ""}
          onChange={(e) => changer(e.target.value)}
          onBlur={quitter}
          onDoubleClick={selectionnerPartie}
          onPointerUp={(e) => {
            if (e.pointerType !== "touch") return;
            const maintenant = Date.now();
            if (maintenant - derniereTape.current < DELAI_DOUBLE_TAPE_MS) selectionnerPartie();
            derniereTape.current = maintenant;
          }}
        />
        <button
          type="button"
          className="btn btn-secondaire btn-icone"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${libelle}`}
          aria-expanded={ouvert}
          onClick={basculer}
        >
          <Icone nom="calendrier" />
        </button>
        <input
          ref={systeme}
          type="date"
          className="date-systeme"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => {
            if (e.target.value) choisir(dateIsoVersAffichage(e.target.value));
          }}
        />
        {ouvert ? (
          <div
            className="calendrier"
            role="dialog"
            aria-label={`Calendrier ${libelle}`}
            style={{ width: largeurCalendrier(), left: decalage }}
          >
            <div className="calendrier-navigation">
              <button
                type="button"
                className="btn btn-discret"
                title="Reculer de 10 ans"
                onClick={() => setVue((v) => ({ ...v, annee: Math.max(ANNEE_MIN, v.annee - 10) }))}
              >
                -10a
              </button>
              <select
                className="champ"
                aria-label="Mois"
                value={vue.mois}
                onChange={(e) => setVue((v) => ({ ...v, mois: Number(e.target.value) }))}
              >
                {MOIS.map((m, i) => (
                  <option key={m} value={i}>
                    {m}
                  </option>
                ))}
              </select>
              <select
                className="champ"
                aria-label="Année"
                value={vue.annee}
                onChange={(e) => setVue((v) => ({ ...v, annee: Number(e.target.value) }))}
              >
                {ANNEES.map((a) => (
                  <option key={a} value={a}>
                    {a}
                  </option>
                ))}
              </select>
              <button
                type="button"
                className="btn btn-discret"
                title="Avancer de 10 ans"
                onClick={() => setVue((v) => ({ ...v, annee: Math.min(ANNEE_MAX, v.annee + 10) }))}
              >
                +10a
              </button>
            </div>
            <div className="calendrier-grille">
              {JOURS_SEMAINE.map((j) => (
                <span key={j} className="calendrier-jour-semaine">
                  {j}
                </span>
              ))}
              {Array.from({ length: vides }, (_, i) => (
                <span key={`vide-${i}`} />
              ))}
              {Array.from({ length: jours }, (_, i) => {
                const jour = i + 1;
                const iso = `${vue.annee}-${deux(vue.mois + 1)}-${deux(jour)}`;
                return (
                  <button
                    key={jour}
                    type="button"
                    className={iso === actif ? "calendrier-jour actif" : "calendrier-jour"}
                    aria-pressed={iso === actif}
                    onClick={() => choisir(`${deux(jour)}/${deux(vue.mois + 1)}/${vue.annee}`)}
                  >
                    {jour}
                  </button>
                );
              })}
            </div>
            <div className="calendrier-pied">
              <button type="button" className="btn btn-secondaire" onClick={() => choisir(dateDuJour())}>
                Aujourd&apos;hui
              </button>
              <button
                type="button"
                className="btn btn-secondaire"
                title="Sélecteur système"
                onClick={ouvrirSysteme}
              >
                Système
              </button>
              <button type="button" className="btn btn-secondaire" onClick={() => setOuvert(false)}>
                Fermer
              </button>
            </div>
          </div>
        ) : null}
      </div>
      {aide ? <p className="aide-champ">{aide}</p> : null}
      {message ? (
        <p id={`${id}-erreur`} className="erreur-champ">
          {message}
        </p>
      ) : null}
    </div>
  );
}
