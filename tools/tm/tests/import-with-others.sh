#!/bin/sh
# Two processes on one TM, ten rounds each:
#  - an import while another process loops on info and lookup: the import
#    succeeds and every unit is in, and the readers never fail for longer
#    than the import holds the TM;
#  - two imports at once, of different units: each import's exit status is
#    true to what it committed (the TM's count is the sum of the units of
#    the imports that reported success).
# Usage: import-with-others.sh QLX-TM FOLDER PAIRS.tsv [ROUNDS]
set -u
Q=$1
D=$2
PAIRS=$3
ROUNDS=${4:-10}
rm -rf "$D" && mkdir -p "$D" || exit 1
failed=0
fail() { echo "FAILED: $*"; failed=1; }
count() { "$Q" info "$1" 2>/dev/null | sed -n 's/^Translation units: \([0-9]*\).*/\1/p'; }

head -n 200 "$PAIRS" >"$D/first.tsv"
tail -n +201 "$PAIRS" | head -n 200 >"$D/second.tsv"
first=$(grep -c . "$D/first.tsv")
half=$(grep -c . "$D/second.tsv")

round=1
while [ $round -le "$ROUNDS" ]; do
  # An import while a reader loops.
  tm="$D/read$round"
  "$Q" create "$tm" en-US de-DE >/dev/null || exit 1
  rm -f "$D/stop"
  (
    while [ ! -e "$D/stop" ]; do
      "$Q" info "$tm" >/dev/null 2>>"$D/reader.err"
      "$Q" lookup "$tm" 'Hello world.' >/dev/null 2>>"$D/reader.err"
    done
  ) &
  reader=$!
  sleep 0.1
  "$Q" import "$tm" "$D/first.tsv" >"$D/import.out" 2>&1
  status=$?
  touch "$D/stop"
  wait $reader
  n=$(count "$tm")
  [ $status = 0 ] || fail "round $round: the import beside a reader failed: $(cat "$D/import.out")"
  [ "$n" = "$first" ] || fail "round $round: $n units after importing $first beside a reader"
  "$Q" info "$tm" | grep -q '^Last reorganisation: never' && fail "round $round: the reorganisation time was not written"

  # Two imports at once.
  tm="$D/both$round"
  "$Q" create "$tm" en-US de-DE >/dev/null || exit 1
  "$Q" import "$tm" "$D/first.tsv" >"$D/a.out" 2>&1 &
  a=$!
  "$Q" import "$tm" "$D/second.tsv" >"$D/b.out" 2>&1 &
  b=$!
  wait $a; sa=$?
  wait $b; sb=$?
  expected=0
  [ $sa = 0 ] && expected=$((expected + first))
  [ $sb = 0 ] && expected=$((expected + half))
  n=$(count "$tm")
  [ "$n" = "$expected" ] ||
    fail "round $round: two imports exited $sa and $sb but the TM holds $n units: $(cat "$D/a.out" "$D/b.out")"
  [ $sa = 0 ] && [ $sb = 0 ] || echo "round $round: imports exited $sa and $sb"
  round=$((round + 1))
done

# What the readers met: only the line that says they wait, the lock error of
# a TM held by the import, and the warning that the fuzzy index has not yet
# caught up with the units the import has added so far.
others() {
  grep -v '(31001)' "$D/reader.err" | grep -v '^waiting for the TM: ' |
    grep -v '^qlx-tm: warning: .*: the fuzzy index is [0-9]* units\? behind the data file (an import is running'
}
if [ -s "$D/reader.err" ] && others | grep -q .; then
  fail "a reader met another error: $(others | head -n 3)"
fi
[ $failed = 0 ] && echo "import with others: all rounds held"
exit $failed
