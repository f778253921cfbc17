#!/usr/bin/env bash
# Unpacks the zip and checks under wine that the program starts from it, that its windows speak
# English with LANGUAGE=en, that tally-cli.exe runs and finds an emulated node, that the tool uses
# Qt's file dialog and carries Qt's Russian texts, and that the start
# check does notice a missing DLL or platform plugin (a check that cannot fail proves nothing).
#   check-zip.sh <tally-config-<version>-win64.zip>
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
windows="$TALLY_ROOT/scripts/windows"
zip="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

unzip -q "$zip" -d "$work"
dir="$work/$(basename "$zip" .zip)"
[ -d "$dir" ] || { echo "check-zip: the zip has no top folder $(basename "$zip" .zip)"; exit 1; }
tally_windows_files_present "$dir"
echo "check-zip: $(find "$dir" -type f | wc -l) files, every required one present"

"$windows/check-start.sh" "$dir" offscreen
"$windows/check-start.sh" "$dir" windows
"$windows/check-language.sh" "$dir"
"$windows/check-cli.sh" "$dir"
"$windows/check-file-dialog.sh" "$dir"

# Each broken copy must make the start check fail.
broken_case() {
  local label="$1" remove="$2" platform="$3" copy="$work/broken"
  rm -rf "$copy"
  cp -r "$dir" "$copy"
  rm -f "$copy/$remove"
  if "$windows/check-start.sh" "$copy" "$platform" >"$work/broken.log" 2>&1; then
    echo "check-zip: the start check passed without $remove:"
    cat "$work/broken.log"
    exit 1
  fi
  echo "check-zip: without $label the start check fails, as it must"
}
broken_case "Qt6Network.dll (an imported DLL)" Qt6Network.dll offscreen
broken_case "libstdc++-6.dll (the MinGW runtime)" libstdc++-6.dll offscreen
broken_case "platforms/qoffscreen.dll (the headless platform)" platforms/qoffscreen.dll offscreen
broken_case "platforms/qwindows.dll (the Windows platform)" platforms/qwindows.dll windows
