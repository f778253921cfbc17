#!/usr/bin/env bash
# Configures and builds the project for 64-bit Windows with the Qt from build-qt.sh.
#   cross-build.sh <build-dir> programs|all [cmake options...]
# "programs" builds tally-config, and tally-cli when the tree has it; "all" builds every target
# of the Windows build (the tests too, with -DBUILD_TESTING=ON).
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
build="$1"
what="$2"
shift 2

# lrelease runs on the host: Debian's Linguist tools build the English translation that the program
# embeds. Without them (ui/ looks for them quietly on Windows) the windows show the source texts.
linguist=()
host_linguist=/usr/lib/x86_64-linux-gnu/cmake/Qt6LinguistTools
[ -f "$host_linguist/Qt6LinguistToolsConfig.cmake" ] && linguist=(-DQt6LinguistTools_DIR="$host_linguist")

mkdir -p "$build"
# Qt's toolchain file loads ours (the MinGW compilers) and adds the Windows Qt to the search path;
# moc, uic and rcc come from the host Qt of the same version.
configure() {
  cmake -S "$TALLY_ROOT" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TALLY_QT_WIN/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TALLY_ROOT/cmake/windows/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >"$build/configure.log" 2>&1
}
if ! configure "${linguist[@]}" "$@"; then
  [ ${#linguist[@]} -gt 0 ] || { cat "$build/configure.log"; exit 1; }
  # The host Linguist tools did not fit this Qt: build without the translation, and say so.
  echo "cross-build: configure failed with the host Linguist tools; building without the English" \
    "translation (see $build/configure-linguist.log)"
  mv "$build/configure.log" "$build/configure-linguist.log"
  configure -DQt6LinguistTools_DIR=Qt6LinguistTools_DIR-NOTFOUND "$@" ||
    { cat "$build/configure.log"; exit 1; }
fi
grep -A1 "Linguist tools not found" "$build/configure.log" || true

if [ "$what" = all ]; then
  cmake --build "$build" --parallel "$(nproc)"
else
  targets=(tally-config)
  # tally-cli joins the package as soon as the tree has it.
  ninja -C "$build" -t query tally-cli >/dev/null 2>&1 && targets+=(tally-cli)
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
fi
