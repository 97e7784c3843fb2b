#!/bin/bash
# Memory per byte of segment: `qlx-tm import` of a TMX whose one unit has a
# source segment of SIZE bytes (default 1,000,000), against the import of a
# one-line TMX, each into a new TM, each under /usr/bin/time -v. Two
# segments: running English text (the English sides of
# bench/data/coreutils-de-pairs.tsv, repeated) and one long word. Printed
# per case: the peak resident memory of the import, and the extra peak
# over the one-line import divided by the segment's size ("bytes per
# byte"). The aim is at most 10 bytes per byte.
#
# Usage: bench/import/segment_memory.sh [SIZE]
# Env:   QLX_TM  the qlx-tm program (a Release build)
#        RUNS    outputs (default /tmp/quelix-segment-memory)
#        REPEAT  imports per case, the smallest peak counts (default 3)
set -uo pipefail
: "${QLX_TM:?the qlx-tm program}"
SIZE=${1:-1000000}
RUNS=${RUNS:-/tmp/quelix-segment-memory}
REPEAT=${REPEAT:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
PAIRS=$HERE/../data/coreutils-de-pairs.tsv
mkdir -p "$RUNS"

# A TMX of one unit whose English source is the file $2 (already escaped).
tmx() {  # out source-file
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="bench" '
    printf 'creationtoolversion="1" segtype="sentence" o-tmf="bench" adminlang="en-US" srclang="en-US" '
    printf 'datatype="plaintext"/><body>\n<tu><tuv xml:lang="en-US"><seg>'
    cat "$2"
    printf '</seg></tuv><tuv xml:lang="de-DE"><seg>Lang.</seg></tuv></tu>\n</body></tmx>\n'
  } > "$1"
}

# Running text: the pairs' English sides, escaped, joined by blanks and cut
# at SIZE bytes on a blank.
cut -f1 "$PAIRS" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g' | tr '\n' ' ' > "$RUNS/round.txt"
: > "$RUNS/running.txt"
while [ "$(stat -c %s "$RUNS/running.txt")" -lt "$SIZE" ]; do cat "$RUNS/round.txt" >> "$RUNS/running.txt"; done
head -c "$SIZE" "$RUNS/running.txt" | sed 's/ [^ ]*$//' > "$RUNS/running.seg"
head -c "$SIZE" /dev/zero | tr '\0' 'x' > "$RUNS/word.seg"
echo "One line." > "$RUNS/line.seg"
for c in running word line; do tmx "$RUNS/$c.tmx" "$RUNS/$c.seg"; done

# The smallest peak (kB) of REPEAT imports of case $1 into a new TM.
peak_kb() {
  local best=
  for _ in $(seq "$REPEAT"); do
    rm -f "$RUNS/tm".*
    "$QLX_TM" create "$RUNS/tm" en-US de-DE > /dev/null || return 1
    /usr/bin/time -v -o "$RUNS/$1.time" "$QLX_TM" import "$RUNS/tm" "$RUNS/$1.tmx" > "$RUNS/$1.log" 2>&1 ||
      { echo "import of $1 failed: $(cat "$RUNS/$1.log")" >&2; return 1; }
    local kb; kb=$(awk -F': ' '/Maximum resident/ {print $2}' "$RUNS/$1.time")
    [ -z "$best" ] || [ "$kb" -lt "$best" ] && best=$kb
  done
  echo "$best"
}

base=$(peak_kb line) || exit 1
printf '%-8s %10s %10s %14s\n' case seg_bytes peak_kB bytes_per_byte
printf '%-8s %10s %10s %14s\n' line "$(stat -c %s "$RUNS/line.seg")" "$base" -
for c in running word; do
  kb=$(peak_kb "$c") || exit 1
  bytes=$(stat -c %s "$RUNS/$c.seg")
  printf '%-8s %10s %10s %14s\n' "$c" "$bytes" "$kb" "$(awk -v k="$kb" -v b="$base" -v s="$bytes" 'BEGIN {printf "%.1f", (k - b) * 1024 / s}')"
done
