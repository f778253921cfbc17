#!/usr/bin/env bash
# Stages the Windows programs with what they load, then zips the folder.
#   make-zip.sh <build-dir>
# Makes <build-dir>/tally-config-<version>-win64/ (kept: the installer is made from it too) and
# <build-dir>/tally-config-<version>-win64.zip, whose one top folder is that folder.
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
build="$(cd "$1" && pwd)"
version="$(tally_version)"
name="tally-config-$version-win64"
stage="$build/$name"

programs=("$build/app/tally-config.exe" "$build/cli/tally-cli.exe")
for program in "${programs[@]}"; do
  [ -f "$program" ] || { echo "make-zip: $program was not built" >&2; exit 1; }
done

rm -rf "$stage" "$stage.zip"
"$TALLY_ROOT/scripts/windows/deploy.sh" "$stage" "$TALLY_QT_WIN" "${programs[@]}"

# Every window reads logo_ico.ico from the working folder: it sits beside the program, and both
# the Start-menu entry and a double click in Explorer start the tool in this folder.
cp "$TALLY_ROOT/logo_ico.ico" "$stage/"
# Notepad on older Windows shows a file without carriage returns on one line.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$TALLY_ROOT/packaging/windows/README.txt" \
  >"$stage/README.txt"

# The last commit's time on every file: the same files give the same zip (zip needs 1980 or later).
stamp="${SOURCE_DATE_EPOCH:-$(git -C "$TALLY_ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}"
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$build" && find "$name" -print | LC_ALL=C sort | zip -q -X -9 -@ "$name.zip")
echo "$build/$name.zip"
