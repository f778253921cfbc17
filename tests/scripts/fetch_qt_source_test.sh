#!/usr/bin/env bash
# scripts/windows/fetch-qt-source.sh writes its private deb-src entries from the machine's own
# Debian entries, as apt lists them: the same mirror and suites, whatever host the machine reaches
# Debian through, and nothing of other vendors' repositories.
#   fetch_qt_source_test.sh <source-dir>
# apt-get is a stand-in: "indextargets" prints the case's entries, anything else fails, so the
# script stops right after writing its sources list (the download is not part of this test).
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
[ "\$1" = indextargets ] && exec cat "$work/targets"
exit 97
STUB
chmod +x "$work/bin/apt-get"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
key='[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]'

failures=0
# name | the entries apt lists (TARGET_OF REPO_URI RELEASE COMPONENT ORIGIN) | the sources list
# expected (empty: the script must refuse)
check() {
  local name="$1" targets="$2" want="$3"
  printf '%s\n' "$targets" >"$work/targets"
  rm -rf "$work/qt"
  PATH="$work/bin:$PATH" "$root/scripts/windows/fetch-qt-source.sh" "$work/qt" >"$work/out" 2>&1
  local status=$? got
  got="$(cat "$work/qt/apt/sources.list" 2>/dev/null)"
  if [ -z "$want" ] && { [ "$status" -eq 0 ] || [ -n "$got" ] || ! grep -q "no Debian suite" "$work/out"; }; then
    echo "FAIL $name: expected a refusal naming the missing Debian suite, got status $status:"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  elif [ -n "$want" ] && [ "$got" != "$want" ]; then
    echo "FAIL $name: sources list"
    printf '%s\n' "$got" | sed 's/^/  got  | /'
    printf '%s\n' "$want" | sed 's/^/  want | /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check another_mirror_and_a_foreign_repository \
  "deb http://mirror.example.net/debian/ $codename main Debian
deb http://mirror.example.net/debian/ $codename contrib Debian
deb http://mirror.example.net/debian-security/ $codename-security main Debian
deb https://packages.example.com/apt/ stable main Example
deb-src http://mirror.example.net/debian/ $codename main Debian" \
  "deb-src $key http://mirror.example.net/debian-security/ $codename-security main
deb-src $key http://mirror.example.net/debian/ $codename main"

check lists_never_fetched_take_the_release_suites \
  "deb http://ftp.example.org/debian/ $codename main 
deb http://ftp.example.org/debian/ $codename-updates main 
deb https://deb.example.com/node/ nodistro main 
deb https://packages.example.com/apt/ cloud-sdk-$codename main " \
  "deb-src $key http://ftp.example.org/debian/ $codename main
deb-src $key http://ftp.example.org/debian/ $codename-updates main"

check no_debian_entry_is_refused \
  "deb https://packages.example.com/apt/ stable main Example" ""

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
