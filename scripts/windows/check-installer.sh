#!/usr/bin/env bash
# Installs silently under wine and checks what the installer promises, then uninstalls.
#   check-installer.sh <tally-config-<version>-setup.exe>
# Checks: the files under Program Files, the Start-menu entry (target, icon, working folder), the
# entry in the list of installed programs, the firewall rules the installer asks netsh for (and what
# it does when netsh refuses, or the component is left out on a reinstall), a start of the
# installed tool, and that the uninstaller removes the files, the entry, the shortcut and the rule.
# netsh is a stand-in for these checks (fake-netsh.c): wine's own says yes to everything.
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

work="$(mktemp -d)"
netsh="$WINEPREFIX/drive_c/windows/system32/netsh.exe"
cleanup() {
  [ -f "$work/netsh.exe.wine" ] && cp "$work/netsh.exe.wine" "$netsh"
  rm -rf "$work"
}
trap cleanup EXIT

tally_wine_ready
# A previous run's leftovers would hide a fault.
rm -rf "$install_dir" "$shortcut"
wine reg delete "$key" /f >/dev/null 2>&1 || true

# The stand-in netsh replaces wine's for this script only (put back on exit); the override makes
# wine start it rather than its built-in one.
"$TALLY_MINGW-gcc-posix" -O1 -o "$work/fake-netsh.exe" "$windows/fake-netsh.c"
cp "$netsh" "$work/netsh.exe.wine"
cp "$work/fake-netsh.exe" "$netsh"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netsh.exe=n"
export TALLY_NETSH_LOG="Z:${work//\//\\}\\netsh.log"
netsh_log="$work/netsh.log"

rule='dir=in action=allow protocol=UDP localport=5454 remoteip=localsubnet profile=any enable=yes'
delete_line='advfirewall firewall delete rule name=Tally Config'
add_lines="$(printf 'advfirewall firewall add rule name=Tally Config program=C:\\Program Files\\tally-config\\%s %s\n' \
  tally-config.exe "$rule" tally-cli.exe "$rule")"

# Runs the installer silently with the given options and netsh's answer to "add"; checks its exit
# code and, line by line, the netsh commands it gave.
install_case() {
  local name="$1" add_status="$2" want_status="$3" want_netsh="$4"
  shift 4
  rm -f "$netsh_log"
  local status=0
  TALLY_NETSH_ADD_STATUS="$add_status" wine "$setup" /S "$@" || status=$?
  [ "$status" -eq "$want_status" ] || fail "$name: installer exit code $status, expected $want_status"
  local got
  got="$(tr -d '\r' <"$netsh_log" 2>/dev/null || true)"
  [ "$got" = "$want_netsh" ] ||
    fail "$name: netsh was asked for"$'\n'"$got"$'\n'"expected"$'\n'"$want_netsh"
  echo "check-installer: $name: exit code $status, netsh asked for what it should"
}

install_case "install with the firewall rule" 0 0 "$delete_line"$'\n'"$add_lines"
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

# Reinstalls over the first install.
install_case "netsh refuses the rule: the installer says so (exit code 3)" 5 3 \
  "$delete_line"$'\n'"$add_lines"
install_case "firewall component left out: the old rule goes, none is added" 0 0 "$delete_line" \
  /NOFIREWALL
tally_windows_files_present "$install_dir" || fail "files missing after the reinstalls"
rm -f "$netsh_log"

# _?= runs the uninstaller in place and waits for it (otherwise it copies itself away and returns
# at once). NSIS takes the folder unquoted up to the end of the command line, which wine would
# quote as an argument with blanks: a batch file hands the line over exactly as written.
bat="$work/uninstall.bat"
printf '@"C:\\Program Files\\tally-config\\uninstall.exe" /S _?=C:\\Program Files\\tally-config\r\n' >"$bat"
wine cmd /c "Z:${bat//\//\\}" >/dev/null 2>&1 || true
# Run in place, the uninstaller cannot delete its own file: that one is left, as NSIS documents.
rm -f "$install_dir/uninstall.exe"
if [ -d "$install_dir" ]; then
  left="$(find "$install_dir" -type f)"
  [ -z "$left" ] || fail "files left after uninstall: $left"
  rm -r "$install_dir"
fi
[ ! -e "$shortcut" ] || fail "Start-menu entry left after uninstall"
[ "$(tr -d '\r' <"$netsh_log" 2>/dev/null)" = "$delete_line" ] ||
  fail "the uninstaller did not remove the firewall rule: netsh was asked for $(cat "$netsh_log" 2>/dev/null)"
if wine reg query "$key" >/dev/null 2>&1; then fail "uninstall entry left after uninstall"; fi
echo "check-installer: the uninstaller removed the files, the shortcut, the entry and the rule"
