#!/bin/bash
# The import through the program's Import dialog beside `qlx-tm import` of
# the same file, in one run, alternating: ROUNDS times the tool's import
# into a new TM, then the dialog's (the real program on an X server of its
# own, driven by keys and clicks as the scenario import-progress drives
# it: File, Import, large (or MODE), the pairs file chosen; see
# dialog_import.scenario). The file: UNITS tab-separated pairs made from
# bench/data/coreutils-de-pairs.tsv (each pair numbered, so all differ).
# Printed per round: the machine's load, the tool's and the dialog's
# elapsed seconds and their ratio, the processor seconds each spent (all
# threads; less swayed by the machine's load) and their ratio, and the TUs
# each TM holds; at the end the median ratios. The aim is an elapsed ratio
# of at most 1.3.
#
# With QUELIX_BEFORE, another build of the program (a copy of its quelix
# beside the one of QUELIX, so that it finds the same helpers) imports the
# same file in each round too, before QUELIX: a mend's before and after
# beside the tool in one run.
#
# Usage: bench/import/dialog_beside_tool.sh [UNITS]     default 150000
# Env:   QUELIX, QLX_TM  the quelix and qlx-tm programs (a Release build)
#        QUELIX_BEFORE   (optional) the quelix program before a change
#        ROUNDS          rounds (default 2)
#        MODE            the dialog's import mode: large (default) or small
#                        (the fuzzy index kept up with every unit; the tool
#                        always imports large)
#        RUNS            outputs (default /tmp/quelix-dialog-import)
set -uo pipefail
: "${QUELIX:?the quelix program}" "${QLX_TM:?the qlx-tm program}"
UNITS=${1:-150000}
ROUNDS=${ROUNDS:-2}
RUNS=${RUNS:-/tmp/quelix-dialog-import}
HERE=$(cd "$(dirname "$0")" && pwd)
SCENARIO_RUNNER=$HERE/../../GUI/App/tests/xvfb_scenario.sh
mkdir -p "$RUNS"
PAIRS=$RUNS/pairs-$UNITS.txt
awk -F'\t' -v want="$UNITS" 'NF == 2 { a[++n] = $1; b[n] = $2 }
  END { for (r = 1; k < want; ++r) for (i = 1; i <= n && k < want; ++i) { ++k; print a[i] " (" r ")\t" b[i] " (" r ")" } }' \
  "$HERE/../data/coreutils-de-pairs.tsv" > "$PAIRS"

load_now() { cut -d' ' -f1 /proc/loadavg; }
units_of() { "$QLX_TM" info "$1" 2>&1 | sed -n 's/^Translation units: \([0-9]*\);.*/\1/p'; }
ratio() { awk -v t="$1" -v d="$2" 'BEGIN {printf "%.2f", d / t}'; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {printf "%.2f", (a[int((NR + 1) / 2)] + a[int(NR / 2) + 1]) / 2}'; }

# The dialog's import by the program $1 (name $2): sets dialog_s,
# dialog_cpu and dialog_tus. On a loaded machine the program's first keys
# are sometimes lost before the import starts (no File, Open): such a run
# is tried again.
dialog() {
  local try
  for try in 1 2 3; do
    rm -f "$RUNS/$2"/dialog.*
    QLX_BENCH_PAIRS=$PAIRS QLX_BENCH_MODE=${MODE:-large} "$SCENARIO_RUNNER" "$1" "$QLX_TM" "$HERE/dialog_import.scenario" \
      "$RUNS/$2" > "$RUNS/$2.log" 2>&1 && break
    [ "$try" = 3 ] || [ -s "$RUNS/$2/dialog.seconds" ] &&
      { echo "the dialog's import ($2) failed: $(cat "$RUNS/$2.log")" >&2; exit 1; }
  done
  dialog_s=$(cat "$RUNS/$2/dialog.seconds")
  dialog_cpu=$(cat "$RUNS/$2/dialog.cpu")
  dialog_tus=$(cat "$RUNS/$2/dialog.units")
}

row() { printf '%-7s %-6s %8s %8s %9s %7s %8s %9s %7s %9s %10s\n' "$@"; }
row program round load_1m tool_s dialog_s ratio tool_cpu dialog_cpu ratio tool_TUs dialog_TUs
declare -A ratios cpu_ratios
programs=after
[ -z "${QUELIX_BEFORE:-}" ] || programs="before after"
for round in $(seq "$ROUNDS"); do
  load=$(load_now)
  rm -f "$RUNS"/tool.*
  "$QLX_TM" create "$RUNS/tool" en-US de-DE --user ANNA > /dev/null || exit 1
  /usr/bin/time -f '%e %U %S' -o "$RUNS/tool.time" "$QLX_TM" import "$RUNS/tool" "$PAIRS" > "$RUNS/tool.log" 2>&1 ||
    { echo "the tool's import failed: $(cat "$RUNS/tool.log")" >&2; exit 1; }
  tool_s=$(awk '{printf "%.2f", $1}' "$RUNS/tool.time")
  tool_cpu=$(awk '{printf "%.2f", $2 + $3}' "$RUNS/tool.time")
  tool_tus=$(units_of "$RUNS/tool")
  for program in $programs; do
    if [ "$program" = before ]; then dialog "$QUELIX_BEFORE" before; else dialog "$QUELIX" dialog; fi
    ratios[$program]+=" $(ratio "$tool_s" "$dialog_s")"
    cpu_ratios[$program]+=" $(ratio "$tool_cpu" "$dialog_cpu")"
    row "$program" "$round" "$load" "$tool_s" "$dialog_s" "$(ratio "$tool_s" "$dialog_s")" "$tool_cpu" "$dialog_cpu" \
      "$(ratio "$tool_cpu" "$dialog_cpu")" "$tool_tus" "$dialog_tus"
  done
done
for program in $programs; do
  # shellcheck disable=SC2086
  echo "$program: median ratios (dialog / tool) over $ROUNDS rounds: elapsed $(median ${ratios[$program]})," \
    "processor $(median ${cpu_ratios[$program]})"
done
