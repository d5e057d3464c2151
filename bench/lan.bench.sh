#!/usr/bin/env bash
# LAN server under load on 127.0.0.1, beside Debian's nginx serving the same page: requests per second,
# latency percentiles, the ratio to nginx, and vantro-lan's resident memory. Prints figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

LAN=${VANTRO_LAN:-build/vantro-lan}
DUREE=${DUREE:-10s}
CONNEXIONS=20
for outil in "$LAN" wrk nginx curl python3; do
  command -v "$outil" >/dev/null 2>&1 || [ -x "$outil" ] || { echo "lan.bench : $outil introuvable" >&2; exit 1; }
done

T=$(mktemp -d)
chmod 755 "$T"  # nginx workers may run as another user
pid_lan="" pid_nginx="" pid_gene=""
nettoyer() {
  [ -n "$pid_gene" ] && kill "$pid_gene" 2>/dev/null && wait "$pid_gene" 2>/dev/null
  [ -n "$pid_nginx" ] && kill "$pid_nginx" 2>/dev/null && wait "$pid_nginx" 2>/dev/null
  if [ -n "$pid_lan" ]; then exec 3>&- || true; wait "$pid_lan" 2>/dev/null || true; fi
  rm -rf "$T"
}
trap nettoyer EXIT

port_libre() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# --- vantro-lan with 5 modules x 1000 records; its commands come through a pipe kept open on fd 3 ---------------
python3 bench/lan-snapshot.py 1000 > "$T/snapshot.json"
mkfifo "$T/entree"
"$LAN" --snapshot "$T/snapshot.json" --port "$(port_libre)" --ecoute 127.0.0.1 --ip-lan 127.0.0.1 \
  --etat "$T/etat/wifi_state.json" < "$T/entree" > "$T/sortie" &
pid_lan=$!
exec 3>"$T/entree"
for _ in $(seq 100); do [ -s "$T/sortie" ] && break; sleep 0.1; done
port_lan=$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["port"])' "$T/sortie")
jeton=$(curl -s -X POST "http://127.0.0.1:$port_lan/api/wifi/login" -H "Content-Type: application/json" \
  -d "{\"identifiant\":\"banc\",\"pin_hash_hex\":\"$(printf 'a%.0s' $(seq 64))\",\"mot_de_passe_hash_hex\":\"$(printf 'b%.0s' $(seq 64))\"}" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')

# --- nginx as our own process, serving the very page vantro-lan answers ---------------------------------------
mkdir -p "$T/www" "$T/nginx"
curl -s "http://127.0.0.1:$port_lan/" > "$T/www/index.html"
chmod -R a+rX "$T/www"
port_nginx=$(port_libre)
cat > "$T/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $T/nginx/nginx.pid;
error_log $T/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  types { text/html html; }
  client_body_temp_path $T/nginx/body;
  proxy_temp_path $T/nginx/proxy;
  fastcgi_temp_path $T/nginx/fastcgi;
  uwsgi_temp_path $T/nginx/uwsgi;
  scgi_temp_path $T/nginx/scgi;
  server {
    listen 127.0.0.1:$port_nginx;
    root $T/www;
    add_header Cache-Control no-store;
  }
}
CONF
nginx -p "$T/nginx" -c "$T/nginx.conf" -e "$T/nginx/error.log" &
pid_nginx=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port_nginx/" && break; sleep 0.1; done

charge() {  # name, url, extra wrk arguments…
  local nom=$1 url=$2
  shift 2
  wrk -t2 -c"$CONNEXIONS" -d"$DUREE" --latency -H "Connection: close" "$@" "$url" > "$T/$nom.wrk"
  local rps moy p50 p90 p99 erreurs
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$T/$nom.wrk")
  moy=$(awk '$1=="Latency" {print $2; exit}' "$T/$nom.wrk")
  p50=$(awk '$1=="50%" {print $2}' "$T/$nom.wrk")
  p90=$(awk '$1=="90%" {print $2}' "$T/$nom.wrk")
  p99=$(awk '$1=="99%" {print $2}' "$T/$nom.wrk")
  erreurs=$(grep -E 'Socket errors|Non-2xx' "$T/$nom.wrk" | tr -s ' ' | paste -sd ';' || true)
  printf '%-28s %10s req/s   moy %-9s p50 %-9s p90 %-9s p99 %-9s %s\n' "$nom" "$rps" "$moy" "$p50" "$p90" "$p99" \
    "$erreurs"
  eval "rps_$nom=$rps"
}

# The page and nginx's in alternation, nginx-vantro-lan then vantro-lan-nginx, each half the time: the
# machine's drift over the run falls on both alike. The ratio is that of their mean rates.
DUREE_TOUR=${DUREE_TOUR:-5s}
echo "Connexions $CONNEXIONS, \"Connection: close\", 127.0.0.1 ; la page en 2 tours de $DUREE_TOUR par serveur, le reste $DUREE"
tour_page() {  # round, server…
  local tour=$1 serveur
  shift
  for serveur in "$@"; do
    if [ "$serveur" = nginx ]; then
      charge "page_nginx_$tour" "http://127.0.0.1:$port_nginx/index.html" -d"$DUREE_TOUR"
    else
      charge "page_vantro_lan_$tour" "http://127.0.0.1:$port_lan/" -d"$DUREE_TOUR"
    fi
  done
}
tour_page 1 nginx vantro
tour_page 2 vantro nginx
moyenne() { python3 -c "import sys; print((float(sys.argv[1]) + float(sys.argv[2])) / 2)" "$@"; }
# shellcheck disable=SC2154 # set by charge through eval
rps_page_nginx=$(moyenne "$rps_page_nginx_1" "$rps_page_nginx_2")
# shellcheck disable=SC2154
rps_page_vantro_lan=$(moyenne "$rps_page_vantro_lan_1" "$rps_page_vantro_lan_2")
printf 'page : nginx %.0f req/s, vantro-lan %.0f req/s en moyenne sur les deux tours\n' "$rps_page_nginx" "$rps_page_vantro_lan"
charge snapshot_5x1000 "http://127.0.0.1:$port_lan/api/wifi/snapshot" -H "Authorization: Bearer $jeton"
octets=$(curl -s -H "Authorization: Bearer $jeton" "http://127.0.0.1:$port_lan/api/wifi/snapshot" | wc -c)

# shellcheck disable=SC2154 # set by charge through eval
python3 -c "import sys; print(f'Rapport page vantro-lan / nginx : {float(sys.argv[1]) / float(sys.argv[2]):.2f} (cible >= 1.0)')" \
  "$rps_page_vantro_lan" "$rps_page_nginx"
echo "Réponse snapshot : $octets octets (cible p99 <= 50 ms)"

# --- Under attack: the same loads beside a troublemaker started from bench/lan-gene.py ------------------------
gener() {  # kind; runs until killed
  python3 bench/lan-gene.py "$1" "$port_lan" &
  pid_gene=$!
  sleep 1
}
arreter_gene() { kill "$pid_gene" 2>/dev/null; wait "$pid_gene" 2>/dev/null || true; pid_gene=""; }

gener lents
charge page_avec_clients_lents "http://127.0.0.1:$port_lan/"
arreter_gene
echo "(64 connexions de 127.0.0.2 qui envoient un octet d'en-tête par seconde, rouvertes dès qu'elles sont fermées)"

gener gros_corps
charge info_sous_corps_4mio "http://127.0.0.1:$port_lan/api/wifi/info"
arreter_gene
echo "(8 clients de 127.0.0.4 qui envoient sans arrêt des corps de 4 Mio à /api/wifi/login ; cible p99 de info <= 50 ms)"
echo "Charge de la machine : $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cœurs)"
echo "Mémoire résidente de vantro-lan après la charge : $(awk '/^VmRSS/ {print $2, $3}' "/proc/$pid_lan/status") (cible <= 48 MB)"
