#!/usr/bin/env bash
# Hostile documents against the converter's bounds, by hand:
#   scripts/hostile-documents.sh [qlx-convert]
# (default: build/asan/tools/convert/qlx-convert). Writes each hostile
# document into a temporary folder (removed afterwards), converts it with
# "qlx-convert to-rtf" under /usr/bin/time and prints its exit status,
# seconds and peak resident memory: an entity bomb, 200,000 "<div/>", end
# tags in attribute values and in comments, a tag of 200,000 attributes, a
# FIFO nobody writes to, and (from-rtf) a working RTF file of 100,000 fonts
# (read back; the batch Translate's merge of its fonts is the text library's
# CT_RTF_Xlate) and one past the RTF size bound. Each must end in about 2 s or less, well
# under 500 MB, refused (status 1 and a message) or converted (status 0).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(realpath "${1:-build/asan/tools/convert/qlx-convert}")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repeat() { python3 -c 'import sys; sys.stdout.write(sys.argv[1] * int(sys.argv[2]))' "$1" "$2"; }

{
  printf '<?xml version="1.0"?>\n<!DOCTYPE d [<!ENTITY e "%s">]>\n<d>' "$(repeat x 50000)"
  repeat '&e;' 20000
  printf '</d>\n'
} > "$work/entities.xml"
repeat '<div/>' 200000 > "$work/divs.htm"
repeat '<div title="</div>">' 200000 > "$work/attribute-ends.htm"
repeat '<div><!-- </div> -->' 200000 > "$work/comment-ends.htm"
{
  printf '<p'
  python3 -c 'import sys; sys.stdout.write("".join(" a%d=x" % n for n in range(200000)))'
  printf '>text</p>\n'
} > "$work/attributes.htm"
mkfifo "$work/fifo.htm"
{
  printf '{\\rtf1\\ansi\\ansicpg1252{\\fonttbl'
  python3 -c 'import sys; sys.stdout.write("".join("{\\\\f%d Font %d;}" % (n, n) for n in range(100000)))'
  printf '}{\\stylesheet{\\*\\cs5 quelixExternal;}}\n{\\f99999 text}\\par}\n'
} > "$work/fonts.rtf"
truncate -s 129M "$work/big.rtf"

run() {
  local name=$1
  shift
  local status=0
  /usr/bin/time -f '%e %M' -o "$work/time" timeout 60 "$tool" "$@" > /dev/null 2> "$work/err" || status=$?
  read -r seconds kb < <(tail -1 "$work/time")
  printf '%-18s status %-3s %6s s %7s MB  %s\n' "$name" "$status" "$seconds" "$((kb / 1024))" \
    "$(grep -v '^Command\|^[0-9.]* [0-9]*$' "$work/err" | head -1 | cut -c1-90)"
}
run entities to-rtf "$work/entities.xml" "$work/out.rtf"
run divs to-rtf "$work/divs.htm" "$work/out.rtf"
run attribute-ends to-rtf "$work/attribute-ends.htm" "$work/out.rtf"
run comment-ends to-rtf "$work/comment-ends.htm" "$work/out.rtf"
run attributes to-rtf "$work/attributes.htm" "$work/out.rtf"
run fifo to-rtf "$work/fifo.htm" "$work/out.rtf"
run fonts from-rtf "$work/fonts.rtf" "$work/out.htm"
run big-rtf from-rtf "$work/big.rtf" "$work/out.htm"
