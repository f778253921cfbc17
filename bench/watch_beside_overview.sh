#!/bin/bash
# A show's three users of one own address side by side, against emulated nodes:
#   tally-cli watch --json (every 1 s), a second tally-cli polling every 0.3 s, and the real tool
#   with its overview ticking every second (tally-bench --overview-soak, whose emulator changes one
#   node's channel every 2 s). All three use 127.2.31.1, so they take turns on its port 5454.
# Checks from watch's JSON that every change made after watch saw its node was reported exactly once, that nothing else was
# reported about the nodes, and that each skipped round is one line; prints the figures.
#
# Run it in a network namespace of its own (it brings lo up there):
#   unshare -n bench/watch_beside_overview.sh [BUILD_DIR] [SECONDS] [NODES]
# Exit status 0 when every check holds.

set -u
build=$(realpath "${1:-build}")
seconds=${2:-60}
nodes=${3:-20}
own=127.2.31.1

cli="$build/cli/tally-cli"
bench="$build/bench/tally-bench"
for program in "$cli" "$bench"; do
  [ -x "$program" ] || { echo "missing $program (build it first)" >&2; exit 2; }
done
ip link set lo up || { echo "cannot bring lo up: run it under unshare -n" >&2; exit 2; }

out=$(mktemp -d /tmp/watch-beside-overview-XXXXXX)
echo "logs in $out"

"$cli" watch --from "$own" --json --interval 1 >"$out/watch.json" 2>"$out/watch.err" &
watch=$!
# Watch's first round must listen (a first round that cannot ends it), so it starts alone.
sleep 2

# The second tally-cli: a scan every 0.3 s, its exit codes counted (4: the port was held).
: >"$out/poller.codes"
(
  while [ ! -e "$out/stop" ]; do
    "$cli" scan --from "$own" --json >/dev/null 2>&1
    echo $? >>"$out/poller.codes"
    sleep 0.3
  done
) &
poller=$!

TALLY_SOAK_CHANGE_LOG="$out/changes.log" "$bench" --overview-soak "$seconds" "$nodes" \
  >"$out/soak.txt" 2>"$out/soak.err"
soak_status=$?

touch "$out/stop"
wait "$poller"
kill -INT "$watch"
wait "$watch"
watch_status=$?

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# Every line is one JSON object.
lines=$(wc -l <"$out/watch.json")
objects=$(grep -c '^{.*}$' "$out/watch.json")
[ "$lines" -eq "$objects" ] || fail "$((lines - objects)) of $lines lines of watch are no JSON object"

# The changes the emulator made, from its log (time in ms, address, old and new channel), judged
# against the second in which watch first saw each node (its "appeared" line): a change made more
# than a second before it is no change to watch (the node appeared with it); one made more than a
# second after it must be reported; one in between (the poll left up to 0.4 s before its line) may
# be reported or not, but never otherwise.
declare -A seen_at
while read -r address stamp; do
  seen_at[$address]=$(date -d "$stamp" +%s)
done < <(sed -n 's/.*"address":"\([^"]*\)","change":"appeared",.*"time":"\([^"]*\)".*/\1 \2/p' \
  "$out/watch.json")
: >"$out/expected"
: >"$out/optional"
before_seen=0
while read -r ms address old new; do
  seen=${seen_at[$address]:-}
  if [ -n "$seen" ] && [ "$ms" -lt $(((seen - 1) * 1000)) ]; then
    before_seen=$((before_seen + 1))
  elif [ -n "$seen" ] && [ "$ms" -lt $(((seen + 1) * 1000)) ]; then
    echo "$address $old $new" >>"$out/optional"
  else
    echo "$address $old $new" >>"$out/expected"
  fi
done <"$out/changes.log"
sed -n 's/.*"address":"\([^"]*\)","change":"changed","field":"channel".*"new":"\([^"]*\)","old":"\([^"]*\)".*/\1 \3 \2/p' \
  "$out/watch.json" >"$out/reported"
sort "$out/expected" >"$out/expected.sorted"
sort "$out/expected" "$out/optional" >"$out/allowed.sorted"
sort "$out/reported" >"$out/reported.sorted"
changes=$(wc -l <"$out/changes.log")
reported=$(wc -l <"$out/reported")
twice=$(uniq -d "$out/reported.sorted" | wc -l)
missing=$(comm -23 "$out/expected.sorted" "$out/reported.sorted" | wc -l)
extra=$(comm -13 "$out/allowed.sorted" "$out/reported.sorted" | wc -l)
[ "$twice" -eq 0 ] || fail "$twice changes reported more than once"
[ "$missing" -eq 0 ] || fail "$missing changes not reported"
[ "$extra" -eq 0 ] || fail "$extra reported changes that were not made"

# Nothing else about the nodes: each appeared once, none stopped answering (a skipped round judges
# nobody), no other field changed.
appeared=$(grep -c '"change":"appeared"' "$out/watch.json")
[ "$appeared" -eq "$nodes" ] || fail "$appeared nodes appeared, $nodes expected"
others=$(grep '"change":' "$out/watch.json" | grep -v '"change":"appeared"' |
  grep -vc '"change":"changed","field":"channel"')
[ "$others" -eq 0 ] || fail "$others other changes reported"

# Each skipped round is one line, all of it: the event, its reason, the own address, a time.
skip_pattern='^{"event":"round-skipped","from":"'"$own"'","reason":"port-held","time":"[^"]*"}$'
skipped=$(grep -c '"round-skipped"' "$out/watch.json")
whole=$(grep -c "$skip_pattern" "$out/watch.json")
[ "$skipped" -eq "$whole" ] || fail "$((skipped - whole)) skipped-round lines are not the whole line"
[ "$watch_status" -eq 0 ] || fail "watch ended with $watch_status"
err_lines=$(grep -vc '^tally-cli: watching the nodes on' "$out/watch.err")
[ "$err_lines" -eq 0 ] || fail "watch wrote $err_lines more lines to stderr"

# The overview: its run must have given its rows, all of them right.
[ "$soak_status" -eq 0 ] || fail "tally-bench --overview-soak ended with $soak_status"
grep -q "run failed" "$out/soak.txt" && fail "the overview's run failed"
grep -q "rows that show their node's channel at the end *| all *| $nodes of $nodes" "$out/soak.txt" ||
  fail "not every row of the overview shows its node"

polls=$(wc -l <"$out/poller.codes")
held=$(grep -cx 4 "$out/poller.codes")
answered=$(grep -cx 0 "$out/poller.codes")

echo "watch: $lines lines; changes made $changes ($before_seen before watch first saw their node)," \
  "reported $reported ($twice twice, $missing missing); $appeared appeared;" \
  "$skipped rounds skipped, one line each"
echo "second tally-cli: $polls scans, $answered answered, $held found port 5454 held"
cat "$out/soak.txt"
[ "$failed" -eq 0 ] && echo "all checks hold"
exit "$failed"
