#!/bin/bash
# Parallel single lookups on one shared TM, at access levels 1, 2 and 3:
# PROCS processes each run LOOKUPS `qlx-tm lookup` one after another (every
# lookup a process of its own: open, log on, look up, close), all at once
# on one TM of about 4,000 units. For each level the table gives the median
# and the largest wall time per lookup, the lookups that failed (exit code
# not 0) and how many bytes the data file grew per lookup, and beside them
# the bound each level is held to; the exit status is 1 when one is missed.
#
# With a second program (QLX_TM_B) the two builds run side by side, each on
# a TM of its own made by itself: every round runs A's levels, then B's,
# so that both see the same load, and the table gives both builds' figures
# over all rounds per level, B/A, and each level's median over its build's
# level 1; the bound is then B's.
#
# Usage: bench/lookup/parallel_levels.sh QLX_TM [RUNS]
#        QLX_TM  the qlx-tm program (A)
#        RUNS    working folder (default /tmp/quelix-parallel-levels); emptied
# Env:   PROCS (8), LOOKUPS (10), LEVELS ("1 2 3"), ROUNDS (1), QLX_TM_B (none)
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
QLX_TM=${1:?the qlx-tm program}
RUNS=${2:-/tmp/quelix-parallel-levels}
PROCS=${PROCS:-8}
LOOKUPS=${LOOKUPS:-10}
LEVELS=${LEVELS:-"1 2 3"}
ROUNDS=${ROUNDS:-1}
QLX_TM_B=${QLX_TM_B:-}
PAIRS=$HERE/../data/coreutils-de-pairs.tsv

rm -rf "$RUNS"
mkdir -p "$RUNS"
# The user's own settings stay out of it.
export XDG_CONFIG_HOME=$RUNS/config

declare -A PROGRAM=([A]=$QLX_TM)
SIDES=A
if [[ -n $QLX_TM_B ]]; then
  PROGRAM[B]=$QLX_TM_B
  SIDES="A B"
fi

# 4,000 units: every pair ten times, each copy's source and target told
# apart by a number, so that the fuzzy index holds near neighbours.
awk -F'\t' '{ for (i = 1; i <= 10; ++i) printf "%s (%d)\t%s (%d)\n", $1, i, $2, i }' "$PAIRS" > "$RUNS/tm.tsv"
# Each TM in a folder of its own: the logs of the lookups stay out of it
# (an open looks through the TM's folder for leftovers, and a folder that
# grew with every level would cost the later levels more).
for side in $SIDES; do
  mkdir -p "$RUNS/$side/tm"
  "${PROGRAM[$side]}" create "$RUNS/$side/tm/tm.tmq" en-US de-DE > "$RUNS/$side/create.log" 2>&1 &&
    "${PROGRAM[$side]}" import "$RUNS/$side/tm/tm.tmq" "$RUNS/tm.tsv" > "$RUNS/$side/import.log" 2>&1 || {
    echo "making the TM failed: $RUNS/$side/create.log, $RUNS/$side/import.log" >&2
    exit 1
  }
done
# The queries: a source each, a copy number none of the units has.
awk -F'\t' 'NR % 5 == 1 { printf "%s (11)\n", $1 }' "$PAIRS" > "$RUNS/queries.txt"

# One process: its lookups one after another; a line per lookup
# "seconds exit-code".
worker() {  # side level process
  local side=$1 level=$2 p=$3 i n start end rc query
  n=$(wc -l < "$RUNS/queries.txt")
  for ((i = 0; i < LOOKUPS; ++i)); do
    query=$(sed -n "$(((p * LOOKUPS + i) % n + 1))p" "$RUNS/queries.txt")
    start=$(date +%s.%N)
    "${PROGRAM[$side]}" lookup "$RUNS/$side/tm/tm.tmq" --level "$level" -- "$query" > "$RUNS/$side/out-$level-$p-$i.log" 2>&1
    rc=$?
    end=$(date +%s.%N)
    echo "$start $end $rc" | awk '{ printf "%.3f %d\n", $2 - $1, $3 }'
  done
}

uptime
for ((round = 1; round <= ROUNDS; ++round)); do
  for side in $SIDES; do
    for level in $LEVELS; do
      # A first lookup makes the user's record; its growth is not counted.
      "${PROGRAM[$side]}" lookup "$RUNS/$side/tm/tm.tmq" --level "$level" -- "warm up" > /dev/null 2>&1
      before=$(stat -c %s "$RUNS/$side/tm/tm.tmq")
      for ((p = 0; p < PROCS; ++p)); do
        worker "$side" "$level" "$p" > "$RUNS/$side/times-$level-$round-$p.txt" &
      done
      wait
      after=$(stat -c %s "$RUNS/$side/tm/tm.tmq")
      echo $((after - before)) >> "$RUNS/$side/growth-$level.txt"
    done
  done
done
uptime

# A side's figures at a level over all rounds: "median max failed count growth-per-lookup".
figures() {  # side level
  local side=$1 level=$2 grown
  grown=$(awk '{ s += $1 } END { print s + 0 }' "$RUNS/$side/growth-$level.txt")
  cat "$RUNS/$side"/times-"$level"-*.txt | sort -n | awk -v grown="$grown" '
    { t[NR] = $1; if ($2 != 0) ++failed }
    END {
      median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%.3f %.3f %d %d %.1f\n", median, t[NR], failed, NR, grown / NR
    }'
}

# The bound: no lookup fails, the data file does not grow, and the median of
# levels 2 and 3 is within twice that of level 1 (the first level measured).
last=${SIDES##* }
echo "$PROCS processes x $LOOKUPS lookups per level and build, $ROUNDS round(s); A: $QLX_TM${QLX_TM_B:+, B: $QLX_TM_B}"
if [[ -n $QLX_TM_B ]]; then
  printf "%-6s %9s %9s %7s %9s %9s %7s %7s  %s\n" level A_median A_max A/A1 B_median B_max B/B1 B/A "bound (B)"
else
  printf "%-6s %10s %10s %9s %12s  %s\n" level median_s max_s failed growth_B bound
fi
base=
declare -A first
missed=0
for level in $LEVELS; do
  declare -A med maxs failed count growth
  for side in $SIDES; do
    read -r med[$side] maxs[$side] failed[$side] count[$side] growth[$side] <<< "$(figures "$side" "$level")"
    [[ -n ${first[$side]:-} ]] || first[$side]=${med[$side]}
  done
  verdict=$(awk -v m="${med[$last]}" -v f="${failed[$last]}" -v g="${growth[$last]}" -v base="$base" '
    BEGIN {
      ok = f == 0 && g == 0 && (base == "" || m <= 2 * base)
      printf "%s %s", base == "" ? "none failed, 0 B:" : sprintf("<= %.3f s, none failed, 0 B:", 2 * base), ok ? "ok" : "MISSED"
    }')
  [[ $verdict == *MISSED ]] && missed=1
  if [[ -n $QLX_TM_B ]]; then
    awk -v l="$level" -v am="${med[A]}" -v ax="${maxs[A]}" -v a1="${first[A]}" -v bm="${med[B]}" -v bx="${maxs[B]}" \
      -v b1="${first[B]}" -v af="${failed[A]}" -v bf="${failed[B]}" -v ag="${growth[A]}" -v bg="${growth[B]}" -v v="$verdict" '
      BEGIN {
        printf "%-6s %9.3f %9.3f %7.2f %9.3f %9.3f %7.2f %7.3f  %s (failed A %d, B %d; growth A %.1f, B %.1f B)\n",
               l, am, ax, am / a1, bm, bx, bm / b1, bm / am, v, af, bf, ag, bg
      }'
  else
    printf "%-6s %10.3f %10.3f %5d/%-3d %12.1f  %s\n" "$level" "${med[A]}" "${maxs[A]}" "${failed[A]}" "${count[A]}" \
      "${growth[A]}" "$verdict"
  fi
  [[ -n $base ]] || base=${med[$last]}
done
exit $missed
