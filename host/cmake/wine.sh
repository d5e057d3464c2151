#!/usr/bin/env bash
# Runs a Windows test program under wine64 in the build's own wine prefix (never the user's), quietly and
# without a display, so nothing a test does reaches the user's files or desktop.
set -euo pipefail
ici="$(cd "$(dirname "$0")" && pwd)"
: "${VANTRO_WINEPREFIX:?VANTRO_WINEPREFIX non défini}"
export WINEPREFIX="$VANTRO_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
mkdir -p "$WINEPREFIX"
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64="$(command -v wine64 || command -v wine)"
exec "$wine64" "$@"
