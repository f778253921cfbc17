#!/usr/bin/env bash
# ./run without a display says so in a sentence and exits 1 before it installs, builds or starts
# anything; with one (or a Qt platform named) it goes on to the build.
#   run_without_display_test.sh <source-dir>
# The programs ./run would reach (apt-get, cmake, ...) are stubs that note their call and fail.
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
for program in apt-get sudo cmake; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 97\n' "$program" "$work/called" >"$work/bin/$program"
done
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/"*

failures=0
# name | expected status | whether a program was reached (yes/no) | environment settings...
check() {
  local name="$1" want="$2" reached="$3"
  shift 3
  rm -f "$work/called"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" "$@" \
    "$root/run" >"$work/out" 2>"$work/err" </dev/null
  local status=$? problems=()
  [ "$status" -eq "$want" ] || problems+=("status $status, expected $want")
  if [ "$reached" = no ]; then
    grep -q "needs a desktop session" "$work/err" || problems+=("no sentence on stderr")
    [ -f "$work/called" ] && problems+=("ran: $(tr '\n' ';' <"$work/called")")
  else
    grep -q "needs a desktop session" "$work/err" && problems+=("refused although a display is set")
    [ -f "$work/called" ] || problems+=("never reached the build")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    echo "FAIL $name: ${problems[*]}"
    sed 's/^/  | /' "$work/out" "$work/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check no_display 1 no
check empty_display 1 no DISPLAY=
check x11_display 97 yes DISPLAY=:0
check wayland_display 97 yes WAYLAND_DISPLAY=wayland-0
check qt_platform_named 97 yes QT_QPA_PLATFORM=offscreen

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
