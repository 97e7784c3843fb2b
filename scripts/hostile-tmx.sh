#!/usr/bin/env bash
# A hostile TMX file against the import's size limits, by hand:
#   scripts/hostile-tmx.sh [megabytes]   (default 200)
# Builds qlx-tm (Release), writes a TMX file whose second unit holds one
# segment of the given size (in a temporary folder, removed afterwards),
# imports it into a new TM under /usr/bin/time -v and checks that the unit
# is refused with a message, the units around it are added, and the peak
# resident memory stays under 1 GB. Then imports a unit whose segment of
# words stays just under the segment limit, and one of a single word as
# long, and prints the memory each takes per byte of segment above a
# one-word import. Prints the measured figures.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200}

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELIX_TESTS=OFF -DQUELIX_BENCH=OFF >/dev/null
cmake --build "$build" --target qlx-tm >/dev/null
tool="$PWD/$build/tools/tm/qlx-tm"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tmx_head, tmx_unit TEXT-COMMAND, tmx_tail: the parts of a test file.
tmx_head() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="x" creationtoolversion="1"'
  printf ' segtype="sentence" o-tmf="x" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>\n'
}
tmx_unit() {
  printf '<tu><tuv xml:lang="en-US"><seg>'
  "$@"
  printf '</seg></tuv><tuv xml:lang="de-DE"><seg>Lang.</seg></tuv></tu>\n'
}
tmx_tail() { printf '</body></tmx>\n'; }
letters() { head -c "$1" /dev/zero | tr '\0' 'a'; }
words() { yes 'The quick brown fox jumps over the lazy dog.' | tr '\n' ' ' | head -c "$1"; }

{
  tmx_head
  printf '<tu><tuv xml:lang="en-US"><seg>Before the long one.</seg></tuv><tuv xml:lang="de-DE"><seg>Davor.</seg></tuv></tu>\n'
  tmx_unit letters $((megabytes * 1024 * 1024))
  printf '<tu><tuv xml:lang="en-US"><seg>After the long one.</seg></tuv><tuv xml:lang="de-DE"><seg>Danach.</seg></tuv></tu>\n'
  tmx_tail
} >"$work/hostile.tmx"

"$tool" create "$work/tm" en-US de-DE >/dev/null
/usr/bin/time -v "$tool" import "$work/tm" "$work/hostile.tmx" --report "$work/report" >"$work/out" 2>"$work/err" || true
cat "$work/out"
grep -w invalid "$work/report" || true
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/err")
elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/err")
echo "segment of $megabytes MiB: peak resident memory $((peak / 1024)) MiB, $elapsed"
grep -q '^[0-9]*	2	invalid	.*more than 1 MiB' "$work/report" || { echo "FAIL: the unit was not refused" >&2; exit 1; }
grep -q 'read 3: added 2, .* invalid 1;' "$work/out" || { echo "FAIL: wrong counts" >&2; exit 1; }
[ "$peak" -lt $((1024 * 1024)) ] || { echo "FAIL: 1 GB of memory or more" >&2; exit 1; }

# Peak resident memory (KiB) of importing one unit into a new TM.
peak_of() {
  rm -rf "$work/one"*
  { tmx_head; tmx_unit "$@"; tmx_tail; } >"$work/one.tmx"
  "$tool" create "$work/one" en-US de-DE >/dev/null
  /usr/bin/time -v "$tool" import "$work/one" "$work/one.tmx" >/dev/null 2>"$work/one.err"
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/one.err"
}
size=$((1024 * 1024 - 4096))
base=$(peak_of words 40)
for shape in words letters; do
  peak=$(peak_of "$shape" "$size")
  echo "accepted segment of $size bytes ($shape): peak resident memory $((peak / 1024)) MiB," \
    "$(((peak - base) * 1024 / size)) bytes per byte above a one-sentence import"
done
