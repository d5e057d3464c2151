// The collaborator's connection screen: join with the invitation code, or sign in directly.
import { useId, type FormEvent, type ReactNode } from "react";
import { NOM_APPLICATION } from "../protection";
import { ChampLibelle, Icone } from "../ui";
import type { ApiWifi, ResultatRequete } from "./requetesWifi";
import { chiffresSeulement, useConnexionEquipe, type Saisies } from "./useConnexionEquipe";
import "./equipe.css";

export interface ProprietesEcranConnexionEquipe {
  api: ApiWifi;
  invite: string;
  structureNom: string;
  /** Handed over by the application (after a revocation, an expiry or a sign-out). */
  message: string;
  onConnecte: (r: ResultatRequete, cleFile: string) => void;
}

function Champ(p: {
  libelle: string;
  valeur: string;
  onChange: (v: string) => void;
  secret?: boolean;
  pin?: boolean;
  lectureSeule?: boolean;
  placeholder?: string;
  autoComplete?: string;
}) {
  const id = useId();
  return (
    <ChampLibelle id={id} libelle={p.libelle}>
      <input
        id={id}
        className="champ"
        type={p.secret || p.pin ? "password" : "text"}
        inputMode={p.pin ? "numeric" : undefined}
        maxLength={p.pin ? 6 : undefined}
        placeholder={p.pin ? "••••••" : p.placeholder}
        autoComplete={p.autoComplete ?? "off"}
        autoCapitalize="none"
        readOnly={p.lectureSeule}
        value={p.valeur}
        onChange={(e) => p.onChange(p.pin ? chiffresSeulement(e.target.value) : e.target.value)}
      />
    </ChampLibelle>
  );
}

export function EcranConnexionEquipe({
  api,
  invite,
  structureNom,
  message,
  onConnecte,
}: ProprietesEcranConnexionEquipe) {
  const c = useConnexionEquipe(api, invite, onConnecte);
  const idCode = useId();
  const rejoindre = c.onglet === "rejoindre";
  const erreur = [message, c.erreur].filter(Boolean).join(" ");
  const champ = (cle: keyof Saisies) => ({
    valeur: c.saisies[cle],
    onChange: (v: string) => c.saisir(cle, v),
  });

  function soumettre(e: FormEvent) {
    e.preventDefault();
    if (c.attente) return;
    void (rejoindre ? c.rejoindre() : c.connecter());
  }

  const onglet = (cle: typeof c.onglet, icone: string, libelle: string): ReactNode => (
    <button
      type="button"
      className={`btn ${c.onglet === cle ? "btn-primaire" : "btn-secondaire"}`}
      aria-pressed={c.onglet === cle}
      onClick={() => c.changerOnglet(cle)}
    >
      <Icone nom={icone} />
      {libelle}
    </button>
  );

  return (
    <main className="connexion-equipe">
      <form className="carte connexion-equipe-carte pile" onSubmit={soumettre} noValidate>
        <div className="connexion-equipe-marque">
          <div className="rangee">
            <img src="/medias/logos/badge-vantro.svg" alt="" aria-hidden="true" width={48} height={48} />
            <img src="/medias/logos/logo-vantro.svg" alt="" aria-hidden="true" height={40} />
          </div>
          <h1>{rejoindre ? "Rejoindre l'équipe" : "Connexion collaborateur"}</h1>
          <p className="muet">
            {NOM_APPLICATION} · {structureNom || "Réseau Wi-Fi local de l'équipe"}
          </p>
        </div>
        <div className="connexion-equipe-onglets">
          {onglet("rejoindre", "equipe", "Code d'invitation (15 min)")}
          {onglet("connexion", "cadenas", "Connexion directe")}
        </div>
        {c.info ? (
          <p className="barre-message barre-message--info" role="status">
            {c.info}
          </p>
        ) : null}
        {c.progression ? (
          <p className="barre-message barre-message--info" role="status" aria-live="polite">
            {c.progression}
          </p>
        ) : null}
        {erreur ? (
          <p className="barre-message barre-message--erreur" role="alert">
            {erreur}
          </p>
        ) : null}
        {rejoindre ? (
          <>
            <p>
              Saisissez le code d&apos;invitation à 6 chiffres (valable 15 minutes) communiqué par le
              Propriétaire de l&apos;appareil maître.
            </p>
            <ChampLibelle id={idCode} libelle="Code d'invitation à 6 chiffres *">
              <input
                id={idCode}
                className="champ connexion-equipe-code"
                inputMode="numeric"
                autoComplete="one-time-code"
                maxLength={6}
                placeholder="000000"
                value={c.code}
                onChange={(e) => c.setCode(e.target.value)}
              />
            </ChampLibelle>
            <button type="submit" className="btn btn-primaire btn-large" disabled={c.attente}>
              {c.attente ? "Vérification en cours..." : "Valider le code d'invitation"}
            </button>
          </>
        ) : (
          <>
            {c.nom ? (
              <p>
                Collaborateur : <strong>{c.nom}</strong>
              </p>
            ) : null}
            <Champ
              libelle="Identifiant collaborateur *"
              lectureSeule={c.codeRejoint !== ""}
              autoComplete="username"
              {...champ("identifiant")}
            />
            {c.aMotDePasse ? (
              <Champ
                libelle={
                  c.premierAcces
                    ? "Mot de passe initial (remis par le Propriétaire) *"
                    : "Mot de passe personnel *"
                }
                secret
                autoComplete="current-password"
                {...champ("motDePasse")}
              />
            ) : null}
            <Champ
              libelle={
                c.premierAcces ? "Code PIN initial à 6 chiffres *" : "Code PIN personnel à 6 chiffres *"
              }
              pin
              {...champ("pin")}
            />
            {c.premierAcces ? (
              <fieldset className="connexion-equipe-premier pile">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                <Champ
                  libelle="Nouveau mot de passe personnel (6+ car.) *"
                  secret
                  autoComplete="new-password"
                  {...champ("nouveauMdp")}
                />
                <Champ
                  libelle="Confirmer le nouveau mot de passe *"
                  secret
                  autoComplete="new-password"
                  {...champ("confirmationMdp")}
                />
                <Champ libelle="Nouveau PIN (6 chiffres) *" pin {...champ("nouveauPin")} />
                <Champ libelle="Confirmer le nouveau PIN *" pin {...champ("confirmationPin")} />
              </fieldset>
            ) : null}
            <button type="submit" className="btn btn-primaire btn-large" disabled={c.attente}>
              <Icone nom="cadenas" />
              {c.attente
                ? "Authentification sécurisée..."
                : c.premierAcces
                  ? "Enregistrer mes accès et ouvrir l'application"
                  : "Se connecter à l'équipe"}
            </button>
          </>
        )}
      </form>
    </main>
  );
}
