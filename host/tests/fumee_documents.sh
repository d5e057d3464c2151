#!/usr/bin/env bash
# Documents smoke test of the real window under a virtual display, in a temporary home: "Exporter PDF" on a
# record sheet writes the PDF into the documents folder, and that file is a readable A4 receipt.
set -euo pipefail
source "$(dirname "$0")/fumee_commun.sh"

code=0
VANTRO_SCRIPT_TEST="$ici/fumee_documents.js" timeout 150 xvfb-run -a "$exe" >"$tmp/sortie" 2>"$tmp/erreurs" ||
  code=$?
if [ "$code" -ne 0 ] || ! grep -q "^TEST REUSSI" "$tmp/sortie"; then
  tail -n 40 "$tmp/sortie" "$tmp/erreurs" >&2
  echec "export PDF depuis la fiche (code $code)"
fi

dossier="$HOME/Documents/VANTRO Logivo Pro"
chemin=$(sed -n 's/^TEST REUSSI : chemin=//p' "$tmp/sortie")
case "$chemin" in
  "$dossier"/module2-portrait-*.pdf) ;;
  *) echec "chemin répondu hors du dossier des documents : $chemin" ;;
esac
[[ "$(basename "$chemin")" =~ ^module2-portrait-[0-9]{13}\.pdf$ ]] || echec "nom de fichier inattendu : $chemin"
[ -f "$chemin" ] || echec "fichier absent : $chemin"
qpdf --check "$chemin" >/dev/null || echec "PDF invalide : $chemin"
texte=$(pdftotext -layout "$chemin" -)
for attendu in "FICHE DE SUIVI — QUITTANCE" "Rubrique" "Information enregistrée" "A4 Portrait · Page 1 sur 1"; do
  grep -qF "$attendu" <<<"$texte" || { head -n 30 <<<"$texte" >&2; echec "« $attendu » absent du PDF"; }
done
echo "fumée documents : « Exporter PDF » écrit $(basename "$chemin") dans le dossier des documents"
