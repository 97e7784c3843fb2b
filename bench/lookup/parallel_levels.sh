#!/bin/bash
# Parallel single lookups on one shared TM, at access levels 1, 2 and 3:
# PROCS processes each run LOOKUPS `qlx-tm lookup` one after another (every
# lookup a process of its own: open, log on, look up, close), all at once
# on one TM of about 4,000 units. For each level the table gives the median
# and the largest wall time per lookup, the lookups that failed (exit code
# not 0) and how many bytes the data file grew per lookup, and beside them
# the bound each level is held to; the exit status is 1 when one is missed.
#
# Usage: bench/lookup/parallel_levels.sh QLX_TM [RUNS]
#        QLX_TM  the qlx-tm program
#        RUNS    working folder (default /tmp/quelix-parallel-levels); emptied
# Env:   PROCS (8), LOOKUPS (10), LEVELS ("1 2 3")
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
QLX_TM=${1:?the qlx-tm program}
RUNS=${2:-/tmp/quelix-parallel-levels}
PROCS=${PROCS:-8}
LOOKUPS=${LOOKUPS:-10}
LEVELS=${LEVELS:-"1 2 3"}
PAIRS=$HERE/../data/coreutils-de-pairs.tsv

rm -rf "$RUNS"
mkdir -p "$RUNS"
# The user's own settings stay out of it.
export XDG_CONFIG_HOME=$RUNS/config

# 4,000 units: every pair ten times, each copy's source and target told
# apart by a number, so that the fuzzy index holds near neighbours.
awk -F'\t' '{ for (i = 1; i <= 10; ++i) printf "%s (%d)\t%s (%d)\n", $1, i, $2, i }' "$PAIRS" > "$RUNS/tm.tsv"
TM=$RUNS/tm.tmq
"$QLX_TM" create "$TM" en-US de-DE > "$RUNS/create.log" 2>&1 &&
  "$QLX_TM" import "$TM" "$RUNS/tm.tsv" > "$RUNS/import.log" 2>&1 || {
  echo "making the TM failed: $RUNS/create.log, $RUNS/import.log" >&2
  exit 1
}
# The queries: a source each, a copy number none of the units has.
awk -F'\t' 'NR % 5 == 1 { printf "%s (11)\n", $1 }' "$PAIRS" > "$RUNS/queries.txt"

# One process: its lookups one after another; a line per lookup
# "seconds exit-code".
worker() {  # level process
  local level=$1 p=$2 i n start end rc query
  n=$(wc -l < "$RUNS/queries.txt")
  for ((i = 0; i < LOOKUPS; ++i)); do
    query=$(sed -n "$(((p * LOOKUPS + i) % n + 1))p" "$RUNS/queries.txt")
    start=$(date +%s.%N)
    "$QLX_TM" lookup "$TM" --level "$level" -- "$query" > "$RUNS/out-$level-$p-$i.log" 2>&1
    rc=$?
    end=$(date +%s.%N)
    echo "$start $end $rc" | awk '{ printf "%.3f %d\n", $2 - $1, $3 }'
  done
}

uptime
printf "%-6s %10s %10s %9s %12s  %s\n" level median_s max_s failed growth_B bound
# The bound: no lookup fails, the data file does not grow, and the median of
# levels 2 and 3 is within twice that of level 1 (the first level measured).
base=
missed=0
for level in $LEVELS; do
  # A first lookup makes the user's record; its growth is not counted.
  "$QLX_TM" lookup "$TM" --level "$level" -- "warm up" > /dev/null 2>&1
  before=$(stat -c %s "$TM")
  for ((p = 0; p < PROCS; ++p)); do
    worker "$level" "$p" > "$RUNS/times-$level-$p.txt" &
  done
  wait
  after=$(stat -c %s "$TM")
  row=$(cat "$RUNS"/times-"$level"-*.txt | sort -n | awk -v level="$level" -v grown=$((after - before)) -v base="$base" '
    { t[NR] = $1; if ($2 != 0) ++failed }
    END {
      median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      ok = failed == 0 && grown == 0 && (base == "" || median <= 2 * base)
      printf "%-6s %10.3f %10.3f %5d/%-3d %12.1f  %s %s\n", level, median, t[NR], failed, NR, grown / NR,
             base == "" ? "none failed, 0 B:" : sprintf("<= %.3f s, none failed, 0 B:", 2 * base), ok ? "ok" : "MISSED"
    }')
  echo "$row"
  [[ $row == *MISSED ]] && missed=1
  [[ -n $base ]] || base=$(awk '{ print $2 }' <<< "$row")
done
uptime
exit $missed
