#!/usr/bin/env bash
# Builds GoogleTest and GoogleMock for Windows from Debian's source (/usr/src/googletest), once.
#   build-googletest.sh [prefix]     (default ~/.cache/tally-config/googletest-win64)
# The libraries are static; the test programs then need only the Qt and MinGW runtime DLLs.
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
prefix="${1:-$TALLY_CACHE/googletest-win64}"
[ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && { echo "GoogleTest for Windows: reusing $prefix"; exit 0; }

build="$prefix-build"
cmake -S /usr/src/googletest -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$TALLY_ROOT/cmake/windows/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cmake --install "$build" >/dev/null
rm -rf "$build"
echo "GoogleTest for Windows: built into $prefix"
