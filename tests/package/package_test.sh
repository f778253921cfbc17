#!/usr/bin/env bash
# package_test.sh <build dir> <source dir>
# Builds the .deb into a private temporary folder (so parallel runs do not meet), unpacks it with
# dpkg-deb -x and checks its contents. Every failed check is printed; the exit code is 1 if any.
set -uo pipefail

BUILD="${1:?usage: package_test.sh <build dir> <source dir>}"
SOURCE="${2:?usage: package_test.sh <build dir> <source dir>}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tally-package-test.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

if ! cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
mapfile -t debs < <(find "$WORK/out" -maxdepth 1 -name '*.deb')
if [ "${#debs[@]}" -ne 1 ]; then
  echo "FAIL: expected one .deb in $WORK/out, found ${#debs[@]}" >&2
  exit 1
fi
DEB="${debs[0]}"
pass "built $(basename "$DEB")"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT" || { echo "FAIL: dpkg-deb -x" >&2; exit 1; }

# --- control fields
[ "$(dpkg-deb -f "$DEB" Package)" = "tally-config" ] || fail "Package is not tally-config"
[ "$(dpkg-deb -f "$DEB" Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture $(dpkg-deb -f "$DEB" Architecture) is not this machine's"
depends="$(dpkg-deb -f "$DEB" Depends)"
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6network6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
# A misspelt dependency makes the package uninstallable: every name must be a package that this
# machine, which built and runs the tool, has installed.
while IFS= read -r name; do
  [ -z "$name" ] && continue
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $name is not an installed package here"
done < <(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g')

# --- files
for program in usr/bin/tally-config usr/bin/tally-node-sim; do
  [ -x "$ROOT/$program" ] && pass "$program" || fail "$program missing or not executable"
done
ICO="$ROOT/usr/share/tally-config/logo_ico.ico"
if cmp -s "$SOURCE/logo_ico.ico" "$ICO"; then pass "logo_ico.ico"; else fail "logo_ico.ico missing or altered"; fi
PNG="$ROOT/usr/share/icons/hicolor/128x128/apps/tally-config.png"
if [ "$(head -c 8 "$PNG" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; then
  pass "hicolor PNG icon"
else
  fail "hicolor icon tally-config.png missing or not a PNG"
fi

# --- desktop entry
ENTRY="$ROOT/usr/share/applications/tally-config.desktop"
if [ ! -f "$ENTRY" ]; then
  fail "desktop entry missing"
else
  key() { sed -n "s/^$1=//p" "$ENTRY" | head -n 1; }
  exec_line="$(key Exec)"
  path="$(key Path)"
  icon="$(key Icon)"
  exec_program="${exec_line%% *}"
  [ "$exec_program" = "/usr/bin/tally-config" ] || fail "Exec is '$exec_line', not /usr/bin/tally-config"
  [ -x "$ROOT$exec_program" ] || fail "Exec program $exec_program is not in the package"
  # The tool reads logo_ico.ico from its working directory, which Path sets.
  case "$path" in
    /*) [ -f "$ROOT$path/logo_ico.ico" ] && pass "Path=$path holds logo_ico.ico" ||
          fail "Path=$path does not hold logo_ico.ico" ;;
    *) fail "Path is '$path', not an absolute folder" ;;
  esac
  compgen -G "$ROOT/usr/share/icons/hicolor/*/apps/$icon.png" >/dev/null ||
    fail "Icon=$icon has no PNG in the hicolor theme"
  grep -q '^Type=Application$' "$ENTRY" || fail "Type is not Application"
  if command -v desktop-file-validate >/dev/null; then
    report="$(desktop-file-validate "$ENTRY" 2>&1)"
    status=$?
    if [ $status -ne 0 ] || grep -Eq 'error|warning' <<<"$report"; then
      fail "desktop-file-validate: $report"
    else
      pass "desktop-file-validate${report:+ ($report)}"
    fi
  else
    echo "note: desktop-file-validate not installed (package desktop-file-utils); entry not validated"
  fi
fi

# --- libraries and a run of the emulator
for program in usr/bin/tally-config usr/bin/tally-node-sim; do
  [ -x "$ROOT/$program" ] || continue
  libraries="$(ldd "$ROOT/$program" 2>&1)" || fail "ldd $program: $libraries"
  if grep -q 'not found' <<<"$libraries"; then
    fail "$program: $(grep 'not found' <<<"$libraries" | tr -s ' \t' ' ')"
  else
    pass "ldd $program resolves every library"
  fi
done
if [ -x "$ROOT/usr/bin/tally-node-sim" ]; then
  "$ROOT/usr/bin/tally-node-sim" --help 2>&1 | grep -q '^Usage: tally-node-sim' ||
    fail "the packaged tally-node-sim --help does not print its usage"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
