#!/usr/bin/env bash
# Starts an unpacked or installed tally-config.exe under wine and fails when it cannot run.
#   check-start.sh <folder> [offscreen|windows]
# offscreen (default): headless, with "-platform offscreen" on the command line.
# windows: the platform Windows users get, drawn on a private Xvfb display.
#
# The tool first asks for a network card and waits there, so a program that still runs when the
# timeout ends has loaded every DLL and its platform plugin. A missing DLL makes wine print
# "err:module:import_dll ... not found" and end the program at once; a missing platform plugin
# makes Qt print "Could not find the Qt platform plugin" and abort.
set -uo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
dir="$(cd "$1" && pwd)"
platform="${2:-offscreen}"
seconds="${TALLY_START_SECONDS:-20}"

tally_wine_ready
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Wine's module errors are what tells a missing DLL; everything else of wine stays quiet.
# The tool runs in its folder, as the Start-menu entry starts it, so it finds logo_ico.ico.
cd "$dir" || exit 1
if [ "$platform" = windows ]; then
  WINEDEBUG=-all,err+module QT_FORCE_STDERR_LOGGING=1 \
    timeout -k 5 "$seconds" xvfb-run -a -s "-screen 0 1280x800x24" \
    wine ./tally-config.exe >"$log" 2>&1
else
  WINEDEBUG=-all,err+module QT_FORCE_STDERR_LOGGING=1 \
    timeout -k 5 "$seconds" wine ./tally-config.exe -platform offscreen >"$log" 2>&1
fi
status=$?
# timeout signals its whole process group, so the program and Xvfb end with it.

if grep -Eiq "err:module|not found|could not (find|load) the qt platform plugin|This application failed to start" "$log"; then
  echo "check-start ($platform): tally-config.exe could not load what it needs:"
  cat "$log"
  exit 1
fi
if [ "$status" -ne 124 ]; then
  echo "check-start ($platform): tally-config.exe ended within ${seconds} s (status $status):"
  cat "$log"
  exit 1
fi
echo "check-start ($platform): tally-config.exe ran ${seconds} s in $dir"
