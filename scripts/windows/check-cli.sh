#!/usr/bin/env bash
# Runs the shipped tally-cli.exe under wine from an unpacked or installed folder: --version,
# interfaces, and a scan that a Linux emulated node answers on loopback.
#   check-cli.sh <folder>
# The scan polls the loopback broadcast from 127.0.0.1 (the one loopback address wine binds), so
# it runs under the machine-wide loopback lock, with a node of its own on 127.12.0.4 (firmware
# 41.7, MAC 0x7d:0x1) that the scan's table must list.
set -euo pipefail
TALLY_ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$TALLY_ROOT/scripts/windows/common.sh"
dir="$(cd "$1" && pwd)"
version="$(tally_version)"
node=127.12.0.4
fail() { echo "check-cli: $*"; exit 1; }

[ -f "$dir/tally-cli.exe" ] || fail "$dir has no tally-cli.exe"
sim="$(tally_linux_sim)"
tally_wine_ready
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$dir"

# Runs tally-cli.exe with the given arguments; its output in $work/out, its status in $status.
cli() {
  status=0
  WINEDEBUG=-all,err+module wine ./tally-cli.exe "$@" >"$work/out" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
}
expect() {
  local what="$1" want_status="$2" pattern="$3"
  [ "$status" -eq "$want_status" ] || fail "$what: exit code $status, expected $want_status:"$'\n'"$(cat "$work/out.txt")"
  grep -Eq "$pattern" "$work/out.txt" || fail "$what: no line matches '$pattern':"$'\n'"$(cat "$work/out.txt")"
  echo "check-cli: $what: exit code $status, as it must"
}

cli --version
expect "--version" 0 "^tally-cli $version\$"
cli interfaces
expect "interfaces lists the loopback address" 0 '^127\.0\.0\.1 +127\.255\.255\.255 '

# The scan, under the lock: the node listens on its own address and shares the broadcast listener.
tally_loopback_lock
"$sim" --first "$node" --count 1 --mac-first 125 --firmware 41.7 >"$work/node.log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
tally_wait_listening "$node" || fail "the emulated node $node did not start:"$'\n'"$(cat "$work/node.log")"
cli scan --from 127.0.0.1
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
tally_loopback_unlock
expect "scan finds the emulated node" 0 "^${node//./\\.} +0x7d:0x1 +41\\.7 "
