#!/usr/bin/env bash
# The LAN page rate of vantro-lan.exe under wine64 beside the Linux build, on 127.0.0.1 with wrk. Needs
# `make test-windows` (build-windows/) first. Prints figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

EXE=build-windows/vantro-lan.exe
DUREE=${DUREE:-10s}
for outil in build/vantro-lan "$EXE" wrk python3; do
  [ -e "$outil" ] || command -v "$outil" >/dev/null 2>&1 || { echo "lan-windows.bench : $outil introuvable" >&2; exit 1; }
done

T=$(mktemp -d)
pid=""
nettoyer() {
  if [ -n "$pid" ]; then exec 3>&- || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$T"
}
trap nettoyer EXIT

port_libre() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts one server (its commands through a pipe kept open on fd 3), measures its page, stops it.
mesurer() {
  local nom=$1
  shift
  rm -f "$T/entree" "$T/sortie"
  mkfifo "$T/entree"
  "$@" --port "$(port_libre)" --ecoute 127.0.0.1 --ip-lan 127.0.0.1 --etat "$T/etat-$nom/wifi_state.json" \
    < "$T/entree" > "$T/sortie" &
  pid=$!
  exec 3>"$T/entree"
  for _ in $(seq 300); do [ -s "$T/sortie" ] && break; sleep 0.1; done
  local port
  port=$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["port"])' "$T/sortie")
  wrk -t 2 -c 20 -d "$DUREE" --latency "http://127.0.0.1:$port/" > "$T/wrk-$nom"
  local debit p99
  debit=$(awk '/Requests\/sec/ {print $2}' "$T/wrk-$nom")
  p99=$(awk '$1 == "99%" {print $2}' "$T/wrk-$nom")
  echo "page_$nom : $debit req/s, p99 $p99"
  exec 3>&-
  wait "$pid" 2>/dev/null || true
  pid=""
}

echo "charge : $(cut -d' ' -f1-3 /proc/loadavg) sur $(nproc) cœurs"
mesurer linux build/vantro-lan
export VANTRO_WINEPREFIX="$PWD/build-windows/wine"
mesurer windows_wine host/cmake/wine.sh "$EXE"
echo "charge : $(cut -d' ' -f1-3 /proc/loadavg)"
