#!/bin/bash
# The import of a TM beside the two peers' load of the same TMX, in one run:
# Quelix's import (`qlx-tm import` into a new TM) of the same pairs by TSV
# and by TMX, on one processor and on all the process may use (the import's
# threads follow the processors it may run on: `taskset -c` to one gives
# one), then OmegaT and translate-toolkit loading the TMX (each with a
# single query, so that what is timed is their start and load). Each
# program runs under /usr/bin/time -v. Printed: elapsed seconds, peak
# memory, the TM's file sizes and its word list's size, the peers' own load
# figures, the machine's load before each run, and whether the TMs of one
# and of all processors hold the same TUs (the TMX export, dates left out).
#
# Usage: bench/import/import_beside_peers.sh [LOAD]     default "all"
#        load: 10k, 100k, all (tm-10000, tm-100000, tm-all of DATA)
# Env:   TM_BENCH   the tm-bench harness folder (peer_omegat.sh, peer_ttk.py)
#        DATA       its data ($TM_BENCH_DATA, default /tmp/tm-bench-data): q-de/ with
#                   tm-<N>.tsv and tm-<N>.tmx (make_queries.py)
#        QLX_TM     the qlx-tm program (a Release build)
#        RUNS       outputs (default /tmp/quelix-import-runs)
#        SKIP_PEERS=1  Quelix alone
set -uo pipefail
: "${TM_BENCH:?the tm-bench harness folder}" "${QLX_TM:?the qlx-tm program}"
DATA=${DATA:-${TM_BENCH_DATA:-/tmp/tm-bench-data}}
RUNS=${RUNS:-/tmp/quelix-import-runs}
LOAD=${1:-all}
case $LOAD in 10k) TM=10000 ;; 100k) TM=100000 ;; all) TM=all ;; *) echo "load: 10k, 100k or all" >&2; exit 2 ;; esac
mkdir -p "$RUNS"
export VERBOSE=0
CPU=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')  # the first processor this shell may use

field() { awk -F': ' -v k="$2" '$1 ~ k {print $2}' "$1"; }  # a /usr/bin/time -v field
elapsed() {  # h:mm:ss or m:ss.ss -> seconds
  field "$1" "Elapsed" | awk -F: '{s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s}'
}
peak_mb() { field "$1" "Maximum resident" | awk '{printf "%.0f", $1 / 1024}'; }
load_now() { cut -d' ' -f1 /proc/loadavg; }
size_mb() { stat -c %s "$@" 2>/dev/null | awk '{s += $1} END {printf "%.1f", s / 1048576}'; }

printf '%-22s %8s %8s %8s %9s %9s %8s %s\n' run load_1m elapsed_s peak_MB tm_MB words_MB tmq_MB note
quelix() {  # name format cpus
  local name=$1 format=$2 cpus=$3 tm=$RUNS/$1
  rm -f "$tm".*
  "$QLX_TM" create "$tm" en-US de-DE > /dev/null || return
  local load; load=$(load_now)
  if [ "$cpus" = 1 ]; then
    /usr/bin/time -v -o "$RUNS/$name.time" taskset -c "$CPU" "$QLX_TM" import "$tm" "$DATA/q-de/tm-$TM.$format" \
      > "$RUNS/$name.log" 2> "$RUNS/$name.err"
  else
    /usr/bin/time -v -o "$RUNS/$name.time" "$QLX_TM" import "$tm" "$DATA/q-de/tm-$TM.$format" \
      > "$RUNS/$name.log" 2> "$RUNS/$name.err"
  fi
  printf '%-22s %8s %8s %8s %9s %9s %8s %s\n' "$name" "$load" "$(elapsed "$RUNS/$name.time")" \
    "$(peak_mb "$RUNS/$name.time")" "$(size_mb "$tm".*)" "$(size_mb "$tm.mwf")" "$(size_mb "$tm.tmq")" \
    "$(grep -o 'added [0-9]*' "$RUNS/$name.log")"
  # The TUs without their dates, to compare the runs.
  "$QLX_TM" export "$tm" "$RUNS/$name.tmx" > /dev/null 2>&1 &&
    sed -E 's/ (creationdate|changedate)="[^"]*"//g' "$RUNS/$name.tmx" | md5sum | cut -d' ' -f1 > "$RUNS/$name.tus"
  rm -f "$RUNS/$name.tmx"
}
N=$(nproc)
quelix "quelix-tsv-1cpu" tsv 1
quelix "quelix-tsv-${N}cpu" tsv "$N"
quelix "quelix-tmx-1cpu" tmx 1
quelix "quelix-tmx-${N}cpu" tmx "$N"

if [ "${SKIP_PEERS:-0}" != 1 ]; then
  Q=$RUNS/one-query.txt
  head -1 "$DATA/q-de/tm-$TM.tsv" | cut -f2 > "$Q"
  load=$(load_now)
  /usr/bin/time -v -o "$RUNS/omegat.time" bash "$TM_BENCH/peer_omegat.sh" "$DATA/q-de/tm-$TM.tmx" "$Q" \
    "$RUNS/omegat.tsv" > "$RUNS/omegat.log" 2> "$RUNS/omegat.err"
  printf '%-22s %8s %8s %8s %9s %9s %8s %s\n' omegat-load "$load" "$(elapsed "$RUNS/omegat.time")" \
    "$(peak_mb "$RUNS/omegat.time")" - - - "$(grep -o 'startup_and_load_s=[0-9.]*' "$RUNS/omegat.log")"
  load=$(load_now)
  /usr/bin/time -v -o "$RUNS/ttk.time" /usr/bin/python3 "$TM_BENCH/peer_ttk.py" "$DATA/q-de/tm-$TM.tmx" "$Q" \
    --backend match -q --out "$RUNS/ttk.tsv" > "$RUNS/ttk.log" 2> "$RUNS/ttk.err"
  printf '%-22s %8s %8s %8s %9s %9s %8s %s\n' ttk-load "$load" "$(elapsed "$RUNS/ttk.time")" \
    "$(peak_mb "$RUNS/ttk.time")" - - - "$(grep -o 'load_s=[0-9.]*' "$RUNS/ttk.log")"
fi

same() { cmp -s "$RUNS/$1.tus" "$RUNS/$2.tus" && echo yes || echo NO; }
echo "same TUs, 1 and $N processors: tsv $(same quelix-tsv-1cpu "quelix-tsv-${N}cpu")," \
  "tmx $(same quelix-tmx-1cpu "quelix-tmx-${N}cpu"); tsv and tmx: $(same "quelix-tsv-${N}cpu" "quelix-tmx-${N}cpu")"
