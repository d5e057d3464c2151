#!/usr/bin/env bash
# Cross-builds the host's portable core for Windows (mingw-w64) into build-windows/ and runs its tests under
# wine64, in a wine prefix of the build folder, then the LAN integration cases against vantro-lan.exe. Needs the Linux build first: its embarquer writes the Windows
# resource table.
set -euo pipefail
cd "$(dirname "$0")/.."
for f in build/outils/vantro_embarquer build/vantro_lan_tests; do
  [ -x "$f" ] || { echo "test-windows : $f absent (make build)" >&2; exit 1; }
done
# The Linux build's LAN test program also runs its integration cases against vantro-lan.exe under wine.
cmake -S host -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/host/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_EMBARQUER="$PWD/build/outils/vantro_embarquer" \
  -DVANTRO_TESTS_LAN_LINUX="$PWD/build/vantro_lan_tests" >/dev/null
cmake --build build-windows -j "$(nproc)"
cd build-windows && ctest --output-on-failure

