#!/usr/bin/env bash
# Cross-builds the test programs for Windows and runs them under wine (called by ./test-windows).
#   run-unit-tests.sh [ctest options...]
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
windows="$TALLY_ROOT/scripts/windows"
build="$TALLY_ROOT/build-windows-tests"

"$windows/build-googletest.sh" "$TALLY_CACHE/googletest-win64"
"$windows/cross-build.sh" "$build" all -DBUILD_TESTING=ON \
  -DGTest_DIR="$TALLY_CACHE/googletest-win64/lib/cmake/GTest" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine

# Qt's Russian texts beside the window test programs, as the package has them beside the tool
# (tests/ui/qt_language_test.cpp).
mkdir -p "$build/tests/ui/translations"
cp /usr/share/qt6/translations/qtbase_ru.qm "$build/tests/ui/translations/"

# The emulator is a Linux program: built for the host, it plays the nodes the Windows exchange
# talks to. One node answers, one never does; unicast only, so no other test's broadcast reaches
# them and they reach no other test.
sim="$(tally_linux_sim)"
"$sim" --first 127.12.0.2 --count 1 --mac-first 120 --firmware 43.5 --no-broadcast \
  >"$build/node-answering.log" 2>&1 &
answering=$!
"$sim" --first 127.12.0.3 --count 1 --mac-first 121 --silent --no-broadcast \
  >"$build/node-silent.log" 2>&1 &
silent=$!
trap 'kill "$answering" "$silent" 2>/dev/null || true' EXIT
export TALLY_WINE_NODE=127.12.0.2 TALLY_WINE_SILENT=127.12.0.3

# Windows finds DLLs on PATH; WINEPATH adds the Windows Qt and the MinGW runtime to it.
to_windows_path() { echo "Z:${1//\//\\}"; }
gcc_runtime="$(dirname "$($TALLY_MINGW-g++-posix -print-file-name=libstdc++-6.dll)")"
WINEPATH="$(to_windows_path "$TALLY_QT_WIN/bin");$(to_windows_path "$gcc_runtime");$(to_windows_path "$TALLY_MINGW_SYSROOT/lib")"
export WINEPATH
# Windows Qt finds its plugins (offscreen) through the prefix it was built for.
QT_PLUGIN_PATH="$(to_windows_path "$TALLY_QT_WIN/plugins")"
export QT_PLUGIN_PATH

tally_wine_ready
# The nodes must be listening before the first exchange.
tally_wait_listening 127.12.0.2 && tally_wait_listening 127.12.0.3 || true
# A node address already taken (another run) makes an emulator end at once: the tests would then
# talk to someone else's nodes.
if ! kill -0 "$answering" 2>/dev/null || ! kill -0 "$silent" 2>/dev/null; then
  echo "run-unit-tests: the emulated nodes did not start:"
  cat "$build/node-answering.log" "$build/node-silent.log"
  exit 1
fi

# The exchange binds 127.0.0.1:5454 (the one loopback address wine binds): those tests run under
# the machine-wide loopback lock, the others beside whatever else runs.
status=0
ctest --test-dir "$build" --output-on-failure -j2 -E 'WineExchange' "$@" |
  tee "$build/ctest.log" || status=1
tally_loopback_lock
ctest --test-dir "$build" --output-on-failure -R 'WineExchange' "$@" |
  tee "$build/ctest-exchange.log" || status=1
tally_loopback_unlock
# Each run must have run tests: a filter that matches nothing passes without a word.
for log in "$build/ctest.log" "$build/ctest-exchange.log"; do
  grep -Eq '^[0-9]+% tests passed, [0-9]+ tests failed out of [1-9]' "$log" || {
    echo "run-unit-tests: no test ran in $(basename "$log")"
    status=1
  }
done

cat <<'EOF'

Not run under wine (they stay in ./test on Linux):
  exchange_tests, exchange_broadcast_tests, e2e_tests, fault_tests, fault_broadcast_tests
      start the node emulator in-process; its sockets (poll, fcntl, BSD sockets) are POSIX only.
      wine_exchange_tests runs the Windows exchange against the Linux emulator instead.
  cli_tests, cli_scan_tests
      run tally-cli against the in-process emulator (POSIX only, as above).
  sim_refuses_*       check tally-node-sim's command line; the emulator is a Linux program.
  package_contents    checks the Debian package.
EOF
exit "$status"
