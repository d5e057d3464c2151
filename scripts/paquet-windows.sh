#!/usr/bin/env bash
# Builds the Windows installer, build-windows/VANTRO-Logivo-Pro-<version>-installation.exe, with Debian's NSIS
# from the cross-built vantro.exe (needs the Linux build first: its embarquer writes the resource table).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/outils/vantro_embarquer ] || { echo "paquet-windows : build/outils/vantro_embarquer absent (make build)" >&2; exit 1; }
version=$(node -p 'require("./package.json").version')
cmake -S host -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/host/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_EMBARQUER="$PWD/build/outils/vantro_embarquer" >/dev/null
cmake --build build-windows -j "$(nproc)" --target vantro
# The debugging sections stay on the build machine: the installed program is the stripped one.
x86_64-w64-mingw32-strip -o build-windows/vantro-installe.exe build-windows/vantro.exe
sortie="build-windows/VANTRO-Logivo-Pro-$version-installation.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DEXE="$PWD/build-windows/vantro-installe.exe" \
  -DICONE="$PWD/build-windows/genere/vantro.ico" -DSORTIE="$PWD/$sortie" host/paquets/windows/vantro.nsi
echo "$sortie"
