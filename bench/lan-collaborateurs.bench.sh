#!/usr/bin/env bash
# Ten collaborators refreshing every 4 s against 5 × 2000 records on vantro-lan (127.0.0.1): CPU time from /proc
# and bytes sent, without and with ETag/gzip. Prints figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

LAN=${VANTRO_LAN:-build/vantro-lan}
DUREE_S=${DUREE_S:-30}
[ -x "$LAN" ] || { echo "lan-collaborateurs.bench : $LAN introuvable" >&2; exit 1; }

T=$(mktemp -d)
pid_lan=""
nettoyer() {
  if [ -n "$pid_lan" ]; then exec 3>&- || true; wait "$pid_lan" 2>/dev/null || true; fi
  rm -rf "$T"
}
trap nettoyer EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 bench/lan-snapshot.py 2000 > "$T/snapshot.json"
mkfifo "$T/entree"
"$LAN" --snapshot "$T/snapshot.json" --port "$port" --ecoute 127.0.0.1 --ip-lan 127.0.0.1 \
  --etat "$T/etat/wifi_state.json" < "$T/entree" > "$T/sortie" &
pid_lan=$!
exec 3>"$T/entree"
for _ in $(seq 100); do [ -s "$T/sortie" ] && break; sleep 0.1; done

echo "10 collaborateurs, un rafraîchissement toutes les 4 s chacun, 5 × 2000 fiches, $DUREE_S s par mesure, $(nproc) cœurs"
python3 bench/lan-collaborateurs.py "$port" "$pid_lan" "$DUREE_S"
