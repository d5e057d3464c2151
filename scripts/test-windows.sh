#!/usr/bin/env bash
# Cross-builds the host's portable core for Windows (mingw-w64) into build-windows/ and runs its tests under
# wine64, in a wine prefix of the build folder. Needs the Linux build first: its embarquer writes the Windows
# resource table.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/outils/vantro_embarquer ] || { echo "test-windows : build/outils/vantro_embarquer absent (make build)" >&2; exit 1; }
cmake -S host -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/host/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_EMBARQUER="$PWD/build/outils/vantro_embarquer" >/dev/null
cmake --build build-windows -j "$(nproc)"
cd build-windows && ctest --output-on-failure
