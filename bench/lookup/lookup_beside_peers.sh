#!/bin/bash
# The TM lookup beside the database's fuzzy find and the two peers, in one
# run, on the same TMs and the same queries: for each load, Quelix's
# lookup (exact, then fuzzy, as the match controller calls them) at
# minimum 70 and 30, the fuzzy index's find alone (its own top candidate,
# `qlx-tm lookup --index only`) at 30, OmegaT and translate-toolkit's
# matcher (threshold 30). Each program runs under /usr/bin/time -v; the
# table gives median and 99th percentile per query, the process's peak
# memory and the top hit per query kind (right, or a TM source at least as
# close by characters as the expected one).
#
# Usage: bench/lookup/lookup_beside_peers.sh [LOADS]     default "10k installed all"
#        loads: 10k, 100k, all (tm-10000, tm-100000, tm-all of DATA), installed,
#        1m (a million all-English-source units, made by make_million_tm.py from
#        DATA into RUNS once; the queries of DATA/q-de, scored against tm-all's
#        rivals; the peers only with PEERS_1M=1: they hold the whole TM in memory)
# Env:   TM_BENCH   the tm-bench harness folder (peer_omegat.sh, peer_ttk.py, score.py)
#        DATA       its data ($TM_BENCH_DATA, default /tmp/tm-bench-data): q-de/ with
#                   tm-10000 and tm-all, queries-500 (make_queries.py)
#        INSTALLED  data of the installed catalogs alone: a corpus made by
#                   make_corpus.py --roots / and its q-de/ (tm-all, queries-500)
#        QLX_TM     the qlx-tm program (a Release build)
#        RUNS       outputs (default /tmp/quelix-lookup-runs)
#        SKIP_PEERS=1  Quelix and the fuzzy index only
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
: "${TM_BENCH:?the tm-bench harness folder}" "${QLX_TM:?the qlx-tm program}"
DATA=${DATA:-${TM_BENCH_DATA:-/tmp/tm-bench-data}}
RUNS=${RUNS:-/tmp/quelix-lookup-runs}
LOADS=${1:-"10k installed all"}
mkdir -p "$RUNS"
export VERBOSE=0

# load -> query folder and TM name (the rivals column score.py reads)
load_dir() { case $1 in installed) echo "${INSTALLED:?data of the installed catalogs}/q-de" ;; *) echo "$DATA/q-de" ;; esac; }
load_tm() { case $1 in 10k) echo 10000 ;; 100k) echo 100000 ;; *) echo all ;; esac; }
# the TM file of a load without its extension
load_file() {
  case $1 in
    1m)
      [ -f "$RUNS/tm-1m.tsv" ] && [ -f "$RUNS/tm-1m.tmx" ] ||
        TM_BENCH_DATA=$DATA /usr/bin/python3 "$HERE/make_million_tm.py" "$RUNS/tm-1m.tsv" --tmx "$RUNS/tm-1m.tmx" >&2
      echo "$RUNS/tm-1m" ;;
    *) echo "$(load_dir "$1")/tm-$(load_tm "$1")" ;;
  esac
}

run() {  # name load queries.tsv -- command...
  local name=$1 load=$2 qtsv=$3; shift 4
  echo "== $name" >&2
  /usr/bin/time -v -o "$RUNS/$name.time" "$@" > "$RUNS/$name.log" 2> "$RUNS/$name.err"
  /usr/bin/python3 "$TM_BENCH/score.py" "$qtsv" "$RUNS/$name.tsv" --tm-name "$(load_tm "$load")" \
    --json "$RUNS/$name.score.json" > /dev/null
}

for load in $LOADS; do
  Q=$(load_dir "$load"); TMF=$(load_file "$load")
  QTSV=$Q/queries-500.tsv; QTXT=$Q/queries-500.txt
  [ -f "$QTXT" ] || tail -n +2 "$QTSV" | cut -f3 > "$QTXT"
  QTM=$RUNS/quelix-$load.tmq
  rm -f "$RUNS"/quelix-$load.*
  "$QLX_TM" create "$QTM" en-US de-DE > "$RUNS/import-$load.log" &&
    /usr/bin/time -v -o "$RUNS/import-$load.time" "$QLX_TM" import "$QTM" "$TMF.tsv" >> "$RUNS/import-$load.log"
  for m in 70 30; do
    run quelix-m$m-$load "$load" "$QTSV" -- "$QLX_TM" lookup "$QTM" --batch "$QTXT" --out "$RUNS/quelix-m$m-$load.tsv" --minimum $m
  done
  run index-m30-$load "$load" "$QTSV" -- "$QLX_TM" lookup "$QTM" --batch "$QTXT" --out "$RUNS/index-m30-$load.tsv" --minimum 30 --index only
  if [ "${SKIP_PEERS:-0}" != 1 ] && { [ "$load" != 1m ] || [ "${PEERS_1M:-0}" = 1 ]; }; then
    run omegat-$load "$load" "$QTSV" -- bash "$TM_BENCH/peer_omegat.sh" "$TMF.tmx" "$QTXT" "$RUNS/omegat-$load.tsv"
    run ttk-$load "$load" "$QTSV" -- /usr/bin/python3 "$TM_BENCH/peer_ttk.py" "$TMF.tmx" "$QTXT" --backend match -q --out "$RUNS/ttk-$load.tsv"
  fi
  rm -f "$RUNS"/quelix-$load.*
done
/usr/bin/python3 "$HERE/lookup_table.py" "$RUNS" $LOADS
