// "Clôturer le bail": the leaving date, the deductions as lines (the unpaid rent proposed from the lease's
// account, repairs from their works record), the amount to return or still owed; then the records written
// once, the lease "Terminé" and the "Solde de tout compte" letter.
import { useEffect, useMemo, useState } from "react";
import {
  dateDuJour,
  formaterMontant,
  TABLE_TRAVAUX,
  valeurNumerique,
  validerDate,
  type Fiche,
} from "../core";
import { ActionsDialogue, ActionsTerminees, ChampDate, ChampMontant, ErreurDialogue } from "../loyers";
import type { ContexteModule } from "../modules";
import { Dialogue } from "../ui";
import {
  calculerSolde,
  LIBELLE_LOYERS_IMPAYES,
  messageApresSortie,
  phraseResultat,
  proposerCloture,
  verifierCloture,
  type LigneRetenue,
  type NatureRetenue,
} from "./caution";
import { texte } from "./compte";
import { lireDonneesBaux, type DonneesBaux } from "./operations";
import { enregistrerCloture, exporterSoldeToutCompte } from "./operationsCaution";
import { TITRE_SOLDE } from "./soldeToutCompte";

export const TITRE_CLOTURE = "Clôturer le bail";

type Ligne = LigneRetenue & { cle: number; proposee?: boolean };

const NATURES: [NatureRetenue, string][] = [
  ["loyers", "Loyers impayés"],
  ["travaux", "Réparations"],
  ["autre", "Autre retenue"],
];

export function DialogueCloture({
  ctx,
  bail,
  fermer,
}: {
  ctx: ContexteModule;
  bail: Fiche;
  fermer: () => void;
}) {
  const [donnees, setDonnees] = useState<DonneesBaux | null>(null);
  const [travaux, setTravaux] = useState<Fiche[]>([]);
  const [dateSortie, setDateSortie] = useState(dateDuJour());
  const [lignes, setLignes] = useState<Ligne[]>([]);
  const [suivante, setSuivante] = useState(1);
  const [erreur, setErreur] = useState("");
  const [enCours, setEnCours] = useState(false);
  const [fait, setFait] = useState<string | null>(null);

  useEffect(() => {
    void lireDonneesBaux(ctx).then(setDonnees);
    void ctx
      .lireTable(TABLE_TRAVAUX)
      .then((t) => setTravaux(t.filter((x) => texte(x.code_bien) === texte(bail.code_bien))))
      .catch(() => setTravaux([]));
    // Read once when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const dateValide = validerDate(dateSortie.trim()).valide;
  const proposition = useMemo(
    () =>
      donnees && dateValide
        ? proposerCloture(bail, donnees.quittances, donnees.mouvements, dateSortie.trim())
        : null,
    [donnees, dateValide, dateSortie, bail],
  );

  // The unpaid rent follows the leaving date until the owner changes it.
  useEffect(() => {
    if (!proposition) return;
    const du = Number(proposition.retenues[0]?.montant) || 0;
    setLignes((ls) => {
      if (ls.some((l) => l.cle === 0 && !l.proposee)) return ls;
      const autres = ls.filter((l) => !l.proposee);
      return du > 0
        ? [
            { cle: 0, libelle: LIBELLE_LOYERS_IMPAYES, montant: du, nature: "loyers", proposee: true },
            ...autres,
          ]
        : autres;
    });
  }, [proposition]);

  const changer = (cle: number, m: Partial<Ligne>) =>
    setLignes((ls) => ls.map((l) => (l.cle === cle ? { ...l, ...m, proposee: false } : l)));
  const ajouter = (nature: NatureRetenue) => {
    setLignes((ls) => [
      ...ls,
      { cle: suivante, libelle: nature === "travaux" ? "Réparations" : "", montant: "", nature },
    ]);
    setSuivante((n) => n + 1);
  };
  const choisirTravaux = (cle: number, reference: string) => {
    const t = travaux.find((x) => texte(x.reference_travaux) === reference);
    changer(cle, {
      referenceTravaux: reference || undefined,
      ...(t
        ? {
            libelle: `${texte(t.corps_etat) || "Réparations"} — ${texte(t.artisan_prestataire)}`.replace(
              / — $/,
              "",
            ),
            montant: valeurNumerique(t.montant_total),
          }
        : {}),
    });
  };

  const depot = proposition?.depot ?? 0;
  const avance = proposition?.avance ?? 0;
  const apercu = calculerSolde(
    depot,
    avance,
    lignes.map((l) => ({ ...l, montant: Math.max(0, Number(l.montant) || 0) })),
  );
  const montant = (v: number) => formaterMontant(v, ctx.devise);

  async function valider() {
    const date = validerDate(dateSortie.trim());
    if (!date.valide) {
      setErreur(date.erreur);
      return;
    }
    if (!donnees || !proposition) return;
    setEnCours(true);
    setErreur("");
    try {
      const v = verifierCloture(
        bail,
        { dateSortie, retenues: lignes },
        { depot, avance, devise: ctx.devise, apresSortie: proposition.apresSortie },
      );
      if (!v.ok) {
        // The receipts due after the leaving date are already named above the deductions.
        setErreur(v.erreur === messageApresSortie(proposition.apresSortie) ? "" : v.erreur);
        return;
      }
      const r = await enregistrerCloture(ctx, bail, v.cloture);
      if (!r.ok) {
        setErreur(r.message);
        return;
      }
      setFait(
        `Bail ${texte(bail.numero_bail)} clôturé le ${v.cloture.dateSortie}. ${phraseResultat(v.cloture.solde.solde, ctx.devise)}.`,
      );
      await ctx.apresModification();
    } catch (e) {
      setErreur(`Clôture non appliquée : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  async function lettre() {
    setEnCours(true);
    try {
      const d = await lireDonneesBaux(ctx);
      const r = await exporterSoldeToutCompte(bail, d, ctx.structure);
      ctx.informer(r.message, r.ok ? "succes" : "erreur");
      if (!r.ok) setErreur(r.message);
    } catch (e) {
      setErreur(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  }

  if (fait)
    return (
      <Dialogue
        className="dialogue-loyer"
        titre={`${TITRE_CLOTURE} — ${texte(bail.numero_bail)}`}
        onFermer={enCours ? undefined : fermer}
        actions={
          <ActionsTerminees enCours={enCours} fermer={fermer} onDocument={() => void lettre()}>
            {TITRE_SOLDE}
          </ActionsTerminees>
        }
      >
        <p role="status">{fait}</p>
        <ErreurDialogue erreur={erreur} />
      </Dialogue>
    );

  return (
    <Dialogue
      className="dialogue-loyer"
      large
      titre={`${TITRE_CLOTURE} — ${texte(bail.numero_bail)}`}
      onFermer={enCours ? undefined : fermer}
      actions={
        <ActionsDialogue enCours={enCours || !donnees} fermer={fermer} onValider={() => void valider()}>
          {TITRE_CLOTURE}
        </ActionsDialogue>
      }
    >
      <p className="muet">
        {[texte(bail.locataire_nom), texte(bail.code_bien), texte(bail.lot)].filter(Boolean).join(" — ")}
      </p>
      <ChampDate libelle="Date de sortie" valeur={dateSortie} onChange={setDateSortie} />
      <p>{`Dépôt de garantie détenu : ${montant(depot)}`}</p>
      {avance > 0 ? <p>{`Avance sur loyers à restituer : ${montant(avance)}`}</p> : null}
      {proposition?.apresSortie.length ? (
        <p role="alert" className="avertissement">
          {messageApresSortie(proposition.apresSortie)}
        </p>
      ) : null}
      <fieldset className="pile">
        <legend>Retenues</legend>
        {lignes.length === 0 ? <p className="muet">Aucune retenue.</p> : null}
        {lignes.map((l, i) => (
          <div key={l.cle} className="rangee" role="group" aria-label={`Retenue ${i + 1}`}>
            <label className="champ-boite">
              <span className="libelle">Nature</span>
              <select
                className="champ"
                value={l.nature}
                onChange={(e) => changer(l.cle, { nature: e.target.value as NatureRetenue })}
              >
                {NATURES.map(([v, t]) => (
                  <option key={v} value={v}>
                    {t}
                  </option>
                ))}
              </select>
            </label>
            {l.nature === "travaux" ? (
              <label className="champ-boite">
                <span className="libelle">Dossier travaux</span>
                <select
                  className="champ"
                  value={l.referenceTravaux ?? ""}
                  onChange={(e) => choisirTravaux(l.cle, e.target.value)}
                >
                  <option value="">Aucun</option>
                  {travaux.map((t) => (
                    <option key={t.id} value={texte(t.reference_travaux)}>
                      {`${texte(t.reference_travaux)} — ${texte(t.corps_etat)} — ${montant(valeurNumerique(t.montant_total))}`}
                    </option>
                  ))}
                </select>
              </label>
            ) : null}
            <label className="champ-boite">
              <span className="libelle">Libellé</span>
              <input
                className="champ"
                value={l.libelle}
                onChange={(e) => changer(l.cle, { libelle: e.target.value })}
              />
            </label>
            <ChampMontant
              libelle={`Montant (${ctx.devise})`}
              valeur={l.montant}
              onChange={(montant) => changer(l.cle, { montant })}
            />
            <button
              type="button"
              className="btn btn-discret"
              aria-label={`Retirer la retenue ${i + 1}`}
              onClick={() => setLignes((ls) => ls.filter((x) => x.cle !== l.cle))}
            >
              Retirer
            </button>
          </div>
        ))}
        <div className="rangee">
          <button type="button" className="btn btn-secondaire" onClick={() => ajouter("travaux")}>
            Ajouter des réparations
          </button>
          <button type="button" className="btn btn-secondaire" onClick={() => ajouter("autre")}>
            Ajouter une retenue
          </button>
        </div>
      </fieldset>
      <p>{`Total des retenues : ${montant(apercu.totalRetenues)}`}</p>
      <p>
        <strong>{phraseResultat(apercu.solde, ctx.devise)}</strong>
      </p>
      <ErreurDialogue erreur={erreur} />
    </Dialogue>
  );
}
