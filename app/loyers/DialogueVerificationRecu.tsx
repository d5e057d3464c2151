// "Vérifier un reçu": the check code typed from the paper (with the amount it shows, if wanted), or the QR
// code read with the camera where the browser can read one. The answer comes from this device's journal.
import { useEffect, useId, useRef, useState } from "react";
import { BarreMessage, ChampLibelle, Dialogue } from "../ui";
import { ActionsDialogue } from "./ActionsDialogue";
import { TITRE_VERIFICATION, verifierRecu, type IssueVerification, type RecuEmis } from "./verification";

interface DetecteurCodes {
  detect(source: HTMLVideoElement): Promise<{ rawValue: string }[]>;
}
type ConstructeurDetecteur = new (o: { formats: string[] }) => DetecteurCodes;

/** The browser's QR reader, where it has one and a camera can be asked for. */
function detecteurQr(): ConstructeurDetecteur | null {
  const c = (globalThis as { BarcodeDetector?: ConstructeurDetecteur }).BarcodeDetector;
  const camera =
    typeof navigator !== "undefined" && typeof navigator.mediaDevices?.getUserMedia === "function";
  return c && camera ? c : null;
}

function Camera({
  surLecture,
  surErreur,
}: {
  surLecture: (t: string) => void;
  surErreur: (m: string) => void;
}) {
  const video = useRef<HTMLVideoElement>(null);
  const lecture = useRef(surLecture);
  const erreur = useRef(surErreur);
  useEffect(() => {
    lecture.current = surLecture;
    erreur.current = surErreur;
  });
  useEffect(() => {
    const Detecteur = detecteurQr();
    if (!Detecteur) return;
    let flux: MediaStream | null = null;
    let minuterie: ReturnType<typeof setTimeout> | undefined;
    let fini = false;
    const arreter = () => {
      fini = true;
      clearTimeout(minuterie);
      flux?.getTracks().forEach((p) => p.stop());
    };
    (async () => {
      try {
        flux = await navigator.mediaDevices.getUserMedia({ video: { facingMode: "environment" } });
        if (fini || !video.current) return arreter();
        video.current.srcObject = flux;
        await video.current.play();
        const detecteur = new Detecteur({ formats: ["qr_code"] });
        const chercher = async () => {
          if (fini || !video.current) return;
          const codes = await detecteur.detect(video.current).catch(() => []);
          if (codes[0]?.rawValue) {
            arreter();
            lecture.current(codes[0].rawValue);
          } else minuterie = setTimeout(() => void chercher(), 250);
        };
        void chercher();
      } catch (e) {
        arreter();
        erreur.current(
          `Caméra indisponible : ${e instanceof Error ? e.message : String(e)}. Saisissez le code imprimé sous le QR code.`,
        );
      }
    })();
    return arreter;
  }, []);
  return <video ref={video} className="camera-verification" muted playsInline aria-label="Caméra" />;
}

export function DialogueVerificationRecu({
  devise,
  lireRecus,
  fermer,
}: {
  devise: string;
  /** The receipts issued on this device. */
  lireRecus: () => Promise<RecuEmis[]>;
  fermer: () => void;
}) {
  const id = useId();
  const [code, setCode] = useState("");
  const [montant, setMontant] = useState("");
  const [camera, setCamera] = useState(false);
  const [enCours, setEnCours] = useState(false);
  const [issue, setIssue] = useState<IssueVerification | { etat: "erreur"; message: string } | null>(null);

  async function verifier(saisieCode = code) {
    setEnCours(true);
    try {
      setIssue(verifierRecu({ code: saisieCode, montant }, await lireRecus(), devise));
    } catch (e) {
      setIssue({
        etat: "erreur",
        message: `Vérification impossible : ${e instanceof Error ? e.message : String(e)}`,
      });
    } finally {
      setEnCours(false);
    }
  }

  return (
    <Dialogue
      className="dialogue-loyer"
      titre={TITRE_VERIFICATION}
      onFermer={fermer}
      actions={
        <ActionsDialogue
          enCours={enCours}
          fermer={fermer}
          onValider={() => void verifier()}
          icone="recherche"
        >
          Vérifier
        </ActionsDialogue>
      }
    >
      <form
        className="pile"
        onSubmit={(e) => {
          e.preventDefault();
          void verifier();
        }}
      >
        <p className="muet">
          Le code est imprimé sous le QR code de chaque quittance et de chaque reçu de paiement partiel.
        </p>
        <ChampLibelle id={`${id}-code`} libelle="Code de vérification">
          <input
            id={`${id}-code`}
            className="champ"
            autoComplete="off"
            value={code}
            onChange={(e) => setCode(e.target.value)}
            placeholder="K7M2P-9QXDT"
          />
        </ChampLibelle>
        <ChampLibelle id={`${id}-montant`} libelle="Montant indiqué sur le reçu (facultatif)">
          <input
            id={`${id}-montant`}
            className="champ"
            inputMode="numeric"
            autoComplete="off"
            value={montant}
            onChange={(e) => setMontant(e.target.value)}
          />
        </ChampLibelle>
        <button type="submit" hidden />
      </form>
      {detecteurQr() ? (
        camera ? (
          <Camera
            surLecture={(t) => {
              setCamera(false);
              setCode(t);
              void verifier(t);
            }}
            surErreur={(m) => {
              setCamera(false);
              setIssue({ etat: "erreur", message: m });
            }}
          />
        ) : (
          <button type="button" className="btn btn-secondaire" onClick={() => setCamera(true)}>
            Lire le QR code avec la caméra
          </button>
        )
      ) : null}
      {issue ? (
        <BarreMessage message={issue.message} type={issue.etat === "authentique" ? "succes" : "erreur"} />
      ) : null}
    </Dialogue>
  );
}
