#!/usr/bin/env bash
# Makes the installer from the folder make-zip.sh staged.
#   make-installer.sh <build-dir>   ->  <build-dir>/tally-config-<version>-setup.exe
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
build="$(cd "$1" && pwd)"
version="$(tally_version)"
stage="$build/tally-config-$version-win64"
out="$build/tally-config-$version-setup.exe"
[ -f "$stage/tally-config.exe" ] || { echo "No staged folder $stage: run make-zip.sh first" >&2; exit 1; }

# The uninstaller removes exactly the files it installed: files first, then folders, deepest first.
files_nsh="$build/installer-files.nsh"
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
} >"$files_nsh"

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" -DFILES_NSH="$files_nsh" \
  "$TALLY_ROOT/packaging/windows/tally-config.nsi"
echo "$out"
