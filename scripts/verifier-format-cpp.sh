#!/usr/bin/env bash
# Fails when a C++ file of the host differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t fichiers < <(git ls-files 'host/*.cpp' 'host/*.h' 'host/*.hpp' 2>/dev/null; git ls-files --others --exclude-standard 'host/*.cpp' 'host/*.h' 2>/dev/null)
[ "${#fichiers[@]}" -eq 0 ] && exit 0
clang-format --dry-run --Werror "${fichiers[@]}"
