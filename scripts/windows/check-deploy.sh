#!/usr/bin/env bash
# Checks that deploy.sh stops, and says what, when it cannot do its whole job: a DLL that is in
# none of its folders, or a file that does not strip. Each case must fail and name the file.
#   check-deploy.sh <build-dir>      (the Windows build with app/tally-config.exe)
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
build="$(cd "$1" && pwd)"
program="$build/app/tally-config.exe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A Qt prefix like the real one, less Qt6Network.dll.
qt_less="$work/qt-without-network"
mkdir -p "$qt_less/bin"
ln -s "$TALLY_QT_WIN/plugins" "$qt_less/plugins"
for dll in "$TALLY_QT_WIN"/bin/*.dll; do
  [ "$(basename "$dll")" = Qt6Network.dll ] || ln -s "$dll" "$qt_less/bin/"
done

# A strip that fails on Qt6Core.dll alone: one failure among many that succeed.
mkdir -p "$work/bin"
cat >"$work/bin/$TALLY_MINGW-strip" <<STRIP
#!/bin/sh
case "\$*" in *Qt6Core.dll) echo "strip: cannot strip \$*" >&2; exit 1 ;; esac
exec /usr/bin/$TALLY_MINGW-strip "\$@"
STRIP
chmod +x "$work/bin/$TALLY_MINGW-strip"

failures=0
# name | Qt prefix | PATH first | text the error must hold
expect_failure() {
  local name="$1" qt="$2" path_first="$3" text="$4"
  rm -rf "$work/out"
  if PATH="$path_first:$PATH" "$TALLY_ROOT/scripts/windows/deploy.sh" "$work/out" "$qt" \
    "$program" >"$work/log" 2>&1; then
    echo "check-deploy: $name: deploy.sh succeeded"
    failures=$((failures + 1))
  elif ! grep -qF "$text" "$work/log"; then
    echo "check-deploy: $name: deploy.sh failed without naming '$text':"
    cat "$work/log"
    failures=$((failures + 1))
  else
    echo "check-deploy: $name: deploy.sh fails and names $text, as it must"
  fi
}
expect_failure "a Qt DLL missing" "$qt_less" "$work/nothing" "Qt6Network.dll (imported by tally-config.exe)"
expect_failure "one DLL that does not strip" "$TALLY_QT_WIN" "$work/bin" "Qt6Core.dll"
[ "$failures" -eq 0 ]
