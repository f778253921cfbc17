#!/usr/bin/env bash
# scripts/windows/build-qt.sh takes a lock beside its prefix: while one run builds, a second run for
# the same prefix says so and waits, then reuses the first run's Qt; two runs never build in the
# same folder at once.
#   build_qt_lock_test.sh <source-dir>
# cmake, dpkg-architecture and fetch-qt-source.sh are stand-ins. The first run's build step blocks
# on a lock the test holds, so the second run starts while the first is still building.
set -uo pipefail
root="$1"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/scripts/windows" "$work/src/src/plugins/styles/windowsvista"
cp "$root/scripts/windows/build-qt.sh" "$work/scripts/windows/"
: >"$work/src/src/plugins/styles/windowsvista/qwindowsvistastyle_p_p.h"
printf '#!/bin/sh\necho "%s"\n' "$work/src" >"$work/scripts/windows/fetch-qt-source.sh"
printf '#!/bin/sh\necho x86_64-linux-gnu\n' >"$work/bin/dpkg-architecture"
# The build step tells the test it has begun (first run only) and waits for the test's gate.
cat >"$work/bin/cmake" <<STUB
#!/bin/sh
case "\$1" in
  -S) echo configure >>"$work/cmake.log"; echo "cmake stand-in: configure" ;;
  --build)
    echo build >>"$work/cmake.log"
    if [ -n "\${STARTED_FIFO:-}" ]; then echo started >"\$STARTED_FIFO"; fi
    flock -s "$work/gate" true ;;
  --install) echo install >>"$work/cmake.log"; mkdir -p "$work/qt" ;;
esac
STUB
chmod +x "$work/bin/"* "$work/scripts/windows/"*
mkfifo "$work/started" "$work/second.out"

fail() {
  echo "FAIL: $*"
  [ -f "$work/cmake.log" ] && sed 's/^/  cmake | /' "$work/cmake.log"
  [ -f "$work/first.out" ] && sed 's/^/  first | /' "$work/first.out"
  exit 1
}

exec 7>"$work/gate"
flock 7
run() {
  PATH="$work/bin:$PATH" TALLY_CACHE="$work/cache" "$work/scripts/windows/build-qt.sh" "$work/qt" 7>&-
}
STARTED_FIFO="$work/started" run >"$work/first.out" 2>&1 &
first=$!
pids+=("$first")
read -r -t 60 _ <"$work/started" || fail "the first run never reached its build step"

run >"$work/second.out" 2>&1 &
second=$!
pids+=("$second")
exec 8<"$work/second.out"
said=""
read -r -t 60 -u 8 said
case "$said" in
  *"another run is building into $work/qt"*) ;;
  *) fail "the second run did not say that it waits; it said: $said" ;;
esac
configures=$(grep -c configure "$work/cmake.log")
[ "$configures" -eq 1 ] || fail "configured $configures times while the first run was building"

flock -u 7
wait "$first" || fail "the first run failed"
rest="$(cat <&8)"
wait "$second" || fail "the second run failed: $rest"
configures=$(grep -c configure "$work/cmake.log")
[ "$configures" -eq 1 ] || fail "Qt configured $configures times; the second run should reuse it"
case "$rest" in
  *"reusing $work/qt"*) ;;
  *) fail "the second run did not reuse the first run's Qt: $rest" ;;
esac
echo "ok   a second run waits for the first and reuses its Qt"
