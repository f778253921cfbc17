#!/usr/bin/env bash
# Starts tally-config.exe under wine with the Windows platform on a private Xvfb display and reads
# the title of its first window (the network card choice) from X: English with LANGUAGE=en, the
# source texts with a Russian locale. Both cases, so the check is known to tell them apart.
#   check-language.sh <folder>
# Each case waits at most TALLY_LANGUAGE_SECONDS (default 60: a first start in a fresh wine prefix
# on a busy machine is slow) and ends as soon as the title is there.
# Wine 8 takes the Windows interface language from the locale variables (LC_ALL, LC_MESSAGES,
# LANG), not from LANGUAGE: each case sets both, and unsets the others. It reads them even when
# the machine has not generated that locale (bash then warns "cannot change locale": harmless).
# Each case runs the program on a wine desktop of its own, on the case's Xvfb display: the
# prefix's default desktop is bound to the display of the wine program that started it, and one
# started without a display (tally_wine_ready, a headless check or test under wine, even another
# run's on the shared prefix) draws no window of any program while it lives.
set -uo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
dir="$(cd "$1" && pwd)"
seconds="${TALLY_LANGUAGE_SECONDS:-60}"

tally_wine_ready
cd "$dir" || exit 1

# Inside xvfb-run (handed over as text: xvfb-run's sh drops exported functions): starts the program, waits until a window with the expected title is on the
# display, and ends the program. Status 0 when the title came, 1 when it did not.
watch_title() {
  local title="$1" seconds="$2" titles="$3" desktop="$4"
  wine explorer "/desktop=$desktop,1280x800" ./tally-config.exe &
  local program=$!
  local deadline=$((SECONDS + seconds)) found=1
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$program" 2>/dev/null; do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then
      found=0
      break
    fi
    sleep 0.2
  done
  xwininfo -root -tree 2>&1 | grep -o '"[^"]*"' | sort -u >"$titles"
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  return "$found"
}

failures=0
# name | locale | LANGUAGE | the first window's title
language_case() {
  local name="$1" locale="$2" language="$3" title="$4" log
  log="$(mktemp -d)"
  if (env -u LC_MESSAGES -u LANG LC_ALL="$locale" LANGUAGE="$language" \
    WINEDEBUG=-all timeout -k 5 $((seconds + 20)) \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$(declare -f watch_title); watch_title '$title' $seconds '$log/titles' 'tally-language-$$-$failures-$locale'" \
    >"$log/out" 2>&1); then
    echo "check-language: $name: the first window is \"$title\""
  else
    echo "check-language: $name: no window \"$title\" within $seconds s; the windows were:"
    cat "$log/titles" 2>/dev/null
    cat "$log/out"
    failures=$((failures + 1))
  fi
  rm -rf "$log"
}
language_case "English (LANGUAGE=en)" en_US.UTF-8 en "Network interface"
language_case "source texts (LANGUAGE=ru)" ru_RU.UTF-8 ru "Net interface"
[ "$failures" -eq 0 ]
