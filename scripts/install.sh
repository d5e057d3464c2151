#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run, test and benchmark the application.
# Idempotent: a second run only checks. Works as root or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

PAQUETS=(
  build-essential cmake pkg-config git ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-common
  nlohmann-json3-dev brotli libbrotli-dev libssl-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev
  clang clang-format libclang-rt-14-dev
  chromium xvfb xauth xdg-utils dbus-x11
  qpdf poppler-utils python3 zbar-tools librsvg2-bin
  wrk nginx-light curl linux-perf valgrind
  g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev
  nsis icoutils lintian desktop-file-utils appstream
)

manquants=()
for p in "${PAQUETS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    manquants+=("$p")
  fi
done

if [ "${#manquants[@]}" -gt 0 ]; then
  echo "Installation des paquets Debian : ${manquants[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
  # nginx is only a yardstick for the benchmarks: never leave it running as a service.
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true; fi
  $SUDO service nginx stop >/dev/null 2>&1 || true
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.vantro-lock-sha
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
