#!/usr/bin/env bash
# Smoke test of the real window under a virtual display, in a temporary home: the embedded page starts and
# opens its database, a save made by the page through the bridge lands in the documents folder, and what the
# first run stored is still there after a restart. The host runs the test script only because
# VANTRO_SCRIPT_TEST names it, then quits by itself.
set -euo pipefail
source "$(dirname "$0")/fumee_commun.sh"
marque="fumee-$(date +%s%N)-$RANDOM"

# Without a display the host says why and fails.
if env -u DISPLAY -u WAYLAND_DISPLAY "$exe" >"$tmp/sans-ecran.out" 2>"$tmp/sans-ecran.err"; then
  echec "démarrage sans affichage accepté"
fi
grep -q "^Erreur au démarrage de l'application VANTRO : " "$tmp/sans-ecran.err" ||
  echec "message de démarrage manquant : $(cat "$tmp/sans-ecran.err")"

# A page on loopback that the window must refuse to navigate to.
python3 -c '
import http.server, sys
serveur = http.server.HTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
open(sys.argv[1], "w").write(str(serveur.server_port))
serveur.serve_forever()
' "$tmp/port" >/dev/null 2>&1 &
serveur=$!
trap 'kill "$serveur" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -s "$tmp/port" ] && break; sleep 0.1; done
port=$(cat "$tmp/port")

lancer() {  # phase
  sed "s/__MARQUE__/$marque/g; s/__PHASE__/$1/g; s/__PORT__/$port/g" "$ici/fumee_page.js" >"$tmp/script-$1.js"
  local code=0
  VANTRO_SCRIPT_TEST="$tmp/script-$1.js" timeout 150 xvfb-run -a "$exe" >"$tmp/$1.out" 2>"$tmp/$1.err" || code=$?
  if [ "$code" -ne 0 ] || ! grep -q "^TEST REUSSI" "$tmp/$1.out"; then
    echo "--- sortie ($1, code $code)" >&2
    tail -n 40 "$tmp/$1.out" "$tmp/$1.err" >&2
    echec "phase $1"
  fi
  grep "^TEST REUSSI" "$tmp/$1.out"
}

lancer ecriture
attendu="$HOME/Documents/VANTRO Logivo Pro/fum_e ${marque}.txt"
grep -qF "chemin=$attendu" "$tmp/ecriture.out" || echec "chemin répondu inattendu"
[ -f "$attendu" ] || echec "fichier absent : $attendu"
[ "$(cat "$attendu")" = "bonjour $marque" ] || echec "contenu inattendu : $(cat "$attendu")"
[ -d "$HOME/.local/share/VANTRO/webview" ] || echec "données de la page hors du dossier local"

lancer relecture
echo "fumée : fenêtre, base, enregistrement par le pont et persistance vérifiés"
