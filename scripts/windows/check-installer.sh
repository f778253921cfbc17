#!/usr/bin/env bash
# Installs silently under wine and checks what the installer promises, then uninstalls.
#   check-installer.sh <tally-config-<version>-setup.exe>
# Checks: the files under Program Files, the Start-menu entry (target, icon, working folder), the
# entry in the list of installed programs, a start of the installed tool, and that the uninstaller
# removes the files, the entry and the shortcut.
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
windows="$TALLY_ROOT/scripts/windows"
setup="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
version="$(tally_version)"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tally-config'
install_dir="$WINEPREFIX/drive_c/Program Files/tally-config"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tally Config.lnk"
fail() { echo "check-installer: $*"; exit 1; }

tally_wine_ready
# A previous run's leftovers would hide a fault.
rm -rf "$install_dir" "$shortcut"
wine reg delete "$key" /f >/dev/null 2>&1 || true

wine "$setup" /S
tally_windows_files_present "$install_dir" || fail "files missing after install"
[ -f "$install_dir/uninstall.exe" ] || fail "no uninstall.exe"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
# The shortcut's strings: target, icon and working folder. The working folder is the install
# folder itself, where logo_ico.ico lies.
strings -el "$shortcut" >"$install_dir.lnk.txt"
grep -qi 'tally-config.exe$' "$install_dir.lnk.txt" || fail "shortcut target: $(cat "$install_dir.lnk.txt")"
grep -qi 'C:\\Program Files\\tally-config\\logo_ico.ico$' "$install_dir.lnk.txt" || fail "shortcut icon: $(cat "$install_dir.lnk.txt")"
grep -qix 'C:\\Program Files\\tally-config' "$install_dir.lnk.txt" || fail "shortcut working folder: $(cat "$install_dir.lnk.txt")"
rm -f "$install_dir.lnk.txt"
entry="$(wine reg query "$key" 2>/dev/null | tr -d '\r')"
for value in "DisplayName    REG_SZ    Tally Config" "DisplayVersion    REG_SZ    $version" \
  "UninstallString    REG_SZ    \"C:\\Program Files\\tally-config\\uninstall.exe\""; do
  grep -qF "$value" <<<"$entry" || fail "uninstall entry lacks '$value':"$'\n'"$entry"
done
echo "check-installer: files, Start-menu entry and uninstall entry are in place"

"$windows/check-start.sh" "$install_dir" offscreen

# _?= runs the uninstaller in place and waits for it (otherwise it copies itself away and returns
# at once). NSIS takes the folder unquoted up to the end of the command line, which wine would
# quote as an argument with blanks: a batch file hands the line over exactly as written.
bat="$(mktemp --suffix=.bat)"
printf '@"C:\\Program Files\\tally-config\\uninstall.exe" /S _?=C:\\Program Files\\tally-config\r\n' >"$bat"
wine cmd /c "Z:${bat//\//\\}" >/dev/null 2>&1 || true
rm -f "$bat"
# Run in place, the uninstaller cannot delete its own file: that one is left, as NSIS documents.
rm -f "$install_dir/uninstall.exe"
if [ -d "$install_dir" ]; then
  left="$(find "$install_dir" -type f)"
  [ -z "$left" ] || fail "files left after uninstall: $left"
  rm -r "$install_dir"
fi
[ ! -e "$shortcut" ] || fail "Start-menu entry left after uninstall"
if wine reg query "$key" >/dev/null 2>&1; then fail "uninstall entry left after uninstall"; fi
echo "check-installer: the uninstaller removed the files, the shortcut and the entry"
