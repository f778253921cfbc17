#!/usr/bin/env bash
# ./test-windows and ./package-windows refuse an argument they do not know: usage on standard
# error, status 2, and nothing installed, built or started. A mistyped step once ran nothing and
# still said "passed".
#   windows_arguments_test.sh <source-dir>
# Every program the scripts would reach first (apt-get, cmake, wine, ...) is replaced by a stub that
# notes its call and fails, so a refusal that goes missing shows here at once, and harmlessly.
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
for program in apt-get cmake ninja wine wineboot wineserver makensis xvfb-run \
  x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump dpkg-source; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 97\n' "$program" "$work/called" >"$work/bin/$program"
done
# Every package counts as installed, so the scripts' own install step asks apt for nothing.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/"*

failures=0
# name | script | expected status | where the usage goes (out/err) | arguments...
check() {
  local name="$1" script="$2" want="$3" stream="$4"
  shift 4
  rm -f "$work/called"
  PATH="$work/bin:$PATH" TALLY_CACHE="$work/cache" WINEPREFIX="$work/wine" \
    "$root/$script" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$? problems=()
  [ "$status" -eq "$want" ] || problems+=("status $status, expected $want")
  grep -q "^  ./$script" "$work/$stream" || problems+=("no usage on std$stream")
  grep -qi "passed" "$work/out" "$work/err" && problems+=("says passed")
  [ -f "$work/called" ] && problems+=("ran: $(tr '\n' ';' <"$work/called")")
  if [ ${#problems[@]} -gt 0 ]; then
    echo "FAIL $name: ${problems[*]}"
    sed 's/^/  | /' "$work/out" "$work/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check test_windows_singular_units test-windows 2 err unit
check test_windows_unknown_word test-windows 2 err everything
check test_windows_unknown_option test-windows 2 err --units
check test_windows_empty_argument test-windows 2 err ""
check test_windows_two_steps test-windows 2 err units package
check test_windows_help test-windows 0 out --help
check package_windows_misspelt_option package-windows 2 err --no-chek
check package_windows_extra_argument package-windows 2 err --no-check again
check package_windows_help package-windows 0 out --help

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
