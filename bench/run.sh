#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Nothing here asserts a time: targets are read, not enforced.
set -uo pipefail
cd "$(dirname "$0")/.."
statut=0
for f in bench/*.bench.ts; do
  [ -e "$f" ] || continue
  echo "== $f"
  npx tsx "$f" || statut=1
done
for f in bench/*.bench.sh; do
  [ -e "$f" ] || continue
  echo "== $f"
  bash "$f" || statut=1
done
exit $statut
