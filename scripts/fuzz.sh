#!/usr/bin/env bash
# Builds the LAN server's request fuzzer with Debian's clang (libFuzzer, AddressSanitizer, UBSan) and runs
# it for the given number of seconds. Any crash, leak or hang fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
duree="${1:-600}"
sortie=build-fuzz
binaire=$sortie/fuzz_requete
sources=(host/lan/fuzz/fuzz_requete.cpp host/lan/http.cpp host/lan/valeurs.cpp host/lan/etat.cpp host/lan/portee.cpp
  host/lan/persistance.cpp host/lan/sessions.cpp host/lan/tentatives.cpp host/lan/api.cpp host/lan/securite.cpp
  host/plateforme_posix.cpp)
mkdir -p "$sortie/corpus"

a_refaire=0
[ -x "$binaire" ] || a_refaire=1
for f in "${sources[@]}" host/lan/*.h; do [ "$f" -nt "$binaire" ] && a_refaire=1; done
if [ "$a_refaire" -eq 1 ]; then
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I host -I host/lan "${sources[@]}" -lcrypto -o "$binaire.tmp"
  mv "$binaire.tmp" "$binaire"
fi

# A few well-formed requests give the fuzzer a head start into the API handlers.
graine() { printf '%b' "$2" > "$sortie/corpus/graine-$1"; }
graine login '\x03POST /api/wifi/login HTTP/1.1\r\nContent-Length: 64\r\n\r\n{"identifiant":"gerard","pin_hash_hex":"pp","mot_de_passe_hash_hex":"mm"}'
graine upsert '\x07POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer x\r\nContent-Length: 99\r\n\r\n{"type":"upsert","table":"biens","op_uuid":"o1","base_version":2,"record":{"id":"b1","a":1}}'
graine delete '\x10POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 60\r\n\r\n{"type":"delete","table":"biens","op_uuid":"o2","id":"b2"}'
graine join '\x01POST /api/wifi/rejoindre HTTP/1.1\r\ncontent-length: +17\r\n\r\n{"code":"123456"}'
graine salt '\x40GET /api/wifi/salt?identifiant=%47erard&x=1 HTTP/1.1\r\n\r\n'
graine snap '\x05{"tables":{"biens":[{"id":"b3"}]},"comptes":[],"invitations":[]}'
# Nesting without end: refused before any parse or copy could overflow the stack.
profond=$(printf '%*s' 8000 '' | tr ' ' '[')
graine profonde "\x03POST /api/wifi/login HTTP/1.1\r\nContent-Length: 8015\r\n\r\n{\"identifiant\":$profond"
graine profonde-upsert "\x07POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 8100\r\n\r\n{\"type\":\"upsert\",\"table\":\"biens\",\"op_uuid\":\"o3\",\"record\":{\"id\":\"b1\",\"a\":$profond"

# Sanitizer reports go to the log of the run; libFuzzer exits non-zero on any finding.
set +e
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  "$binaire" -max_total_time="$duree" -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
  "$sortie/corpus" 2>&1 | grep -vE '^#[0-9]+\s+(NEW|REDUCE|pulse)'
statut=${PIPESTATUS[0]}
echo "fuzz_requete : statut $statut après ${duree} s"
exit "$statut"
