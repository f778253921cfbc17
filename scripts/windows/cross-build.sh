#!/usr/bin/env bash
# Configures and builds the project for 64-bit Windows with the Qt from build-qt.sh.
#   cross-build.sh <build-dir> programs|all [cmake options...]
# "programs" builds tally-config and tally-cli; "all" builds every target of the Windows build
# (the tests too, with -DBUILD_TESTING=ON). Fails when the English translation cannot be built.
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
build="$1"
what="$2"
shift 2

# lrelease runs on the host: Debian's Linguist tools build the English translation that the program
# embeds. A build without it would show Russian to everyone, so their absence stops the build.
host_linguist="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake/Qt6LinguistTools"
if [ ! -f "$host_linguist/Qt6LinguistToolsConfig.cmake" ]; then
  echo "cross-build: no host Linguist tools in $host_linguist (package qt6-l10n-tools); they build" \
    "the English translation" >&2
  exit 1
fi

mkdir -p "$build"
# Qt's toolchain file loads ours (the MinGW compilers) and adds the Windows Qt to the search path;
# moc, uic and rcc come from the host Qt of the same version. TALLY_REQUIRE_TRANSLATION makes the
# configure fail, rather than build without English, when the Linguist tools do not fit this Qt.
if ! cmake -S "$TALLY_ROOT" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$TALLY_QT_WIN/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TALLY_ROOT/cmake/windows/mingw-w64-x86_64.cmake" \
  -DQt6LinguistTools_DIR="$host_linguist" -DTALLY_REQUIRE_TRANSLATION=ON \
  -DCMAKE_BUILD_TYPE=Release "$@" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  echo "cross-build: configure failed (with the host Linguist tools from $host_linguist)" >&2
  exit 1
fi

if [ "$what" = all ]; then
  cmake --build "$build" --parallel "$(nproc)"
else
  cmake --build "$build" --parallel "$(nproc)" --target tally-config tally-cli
fi
