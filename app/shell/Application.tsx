// Top-level screen. Start-up work comes in with the shell; for now the page only announces itself.
export function Application() {
  return <p className="chargement">Chargement de VANTRO Logivo Pro...</p>;
}
