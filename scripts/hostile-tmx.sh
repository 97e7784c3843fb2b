#!/usr/bin/env bash
# A hostile TMX file against the import's size limits, by hand:
#   scripts/hostile-tmx.sh [megabytes]   (default 200)
# Builds qlx-tm (Release), writes a TMX file whose second unit holds one
# segment of the given size (in a temporary folder, removed afterwards),
# imports it into a new TM under /usr/bin/time -v and checks that the unit
# is refused with a message, the units around it are added, and the peak
# resident memory stays under 1 GB. Prints the measured figures.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200}

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELIX_TESTS=OFF -DQUELIX_BENCH=OFF >/dev/null
cmake --build "$build" --target qlx-tm >/dev/null
tool="$PWD/$build/tools/tm/qlx-tm"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="x" creationtoolversion="1"'
  printf ' segtype="sentence" o-tmf="x" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>\n'
  printf '<tu><tuv xml:lang="en-US"><seg>Before the long one.</seg></tuv><tuv xml:lang="de-DE"><seg>Davor.</seg></tuv></tu>\n'
  printf '<tu><tuv xml:lang="en-US"><seg>'
  head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' 'a'
  printf '</seg></tuv><tuv xml:lang="de-DE"><seg>Lang.</seg></tuv></tu>\n'
  printf '<tu><tuv xml:lang="en-US"><seg>After the long one.</seg></tuv><tuv xml:lang="de-DE"><seg>Danach.</seg></tuv></tu>\n'
  printf '</body></tmx>\n'
} >"$work/hostile.tmx"

"$tool" create "$work/tm" en-US de-DE >/dev/null
/usr/bin/time -v "$tool" import "$work/tm" "$work/hostile.tmx" >"$work/out" 2>"$work/err" || true
cat "$work/out"
grep 'qlx-tm:' "$work/err" || true
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/err")
elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/err")
echo "segment of $megabytes MiB: peak resident memory $((peak / 1024)) MiB, $elapsed"
grep -q 'unit 2 refused' "$work/err" || { echo "FAIL: the unit was not refused" >&2; exit 1; }
grep -q 'read 3, updated 0, added 2, invalid 1' "$work/out" || { echo "FAIL: wrong counts" >&2; exit 1; }
[ "$peak" -lt $((1024 * 1024)) ] || { echo "FAIL: 1 GB of memory or more" >&2; exit 1; }
